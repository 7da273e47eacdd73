/*
 * Changes queued jobs on a HylaFAX server. AddAlterOptions binds the command line to an
 * AlterRequest, AlterParameters turns that into the server's parameter names and values, and
 * AlterJobs applies them to each id over a connection the caller has opened. AlterCommand joins
 * these into a subcommand, checking the values once before it connects.
 */
#include "AlterCommand.h"

#include <cstdio>
#include <ctime>
#include <string_view>

#include "Commands.h"
#include "EachJob.h"
#include "ServerSettings.h"
#include "UsageError.h"

namespace faxbridge_cli {

namespace {

// "YYYY-MM-DD HH:MM" in the local time zone as the server takes a time to send: UTC,
// YYYYMMDDHHMM. nullopt when the text is no such time.
std::optional<std::string> UtcSendTime(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  char end = 0;
  // The sixth conversion catches trailing text: exactly five fields read means nothing followed
  // the minutes. The length and separator tests are needed besides, because sscanf skips spaces
  // before numbers and would accept looser spellings.
  if (text.size() != 16 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &year, &month, &day, &hour, &minute,
                  &end) != 5 ||
      text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':')
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59)
    return std::nullopt;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // Minus one has mktime work out whether summer time applies on that date.
  local.tm_isdst = -1;
  // mktime rewrites its argument into a real date, so the day asked for is kept for comparison.
  std::tm asked = local;
  const std::time_t time = std::mktime(&local);
  // A day the month has not (April 31) comes back as another.
  if (time == static_cast<std::time_t>(-1) || local.tm_mday != asked.tm_mday) return std::nullopt;
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &time);
#else
  gmtime_r(&time, &utc);
#endif
  char out[16];
  std::strftime(out, sizeof out, "%Y%m%d%H%M", &utc);
  return std::string(out);
}

// A span of days, hours and minutes ("1d12h", "90m") as the server's ddhhmm; nullopt for none or
// one of 100 days or more.
std::optional<std::string> KillSpan(const std::string& text) {
  // The parts are summed in minutes, so units may come in any order or repeat. 1d12h is 1440 + 720
  // = 2160 minutes and gives 011200; 90m gives 000130.
  long long minutes = 0;
  std::size_t at = 0;
  if (text.empty()) return std::nullopt;
  while (at < text.size()) {
    std::size_t digits = at;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // Refuses a unit without a number, a number without a unit, and more than six digits, which
    // keeps stoll far from overflow.
    if (digits == at || digits - at > 6 || digits == text.size()) return std::nullopt;
    const long long count = std::stoll(text.substr(at, digits - at));
    switch (text[digits]) {
      case 'd':
        minutes += count * 24 * 60;
        break;
      case 'h':
        minutes += count * 60;
        break;
      case 'm':
        minutes += count;
        break;
      default:
        return std::nullopt;
    }
    at = digits + 1;
  }
  // The days have two digits, so the longest span is 143999 minutes, written 995959 in no case but
  // 992359. A total of zero is refused as well.
  if (minutes <= 0 || minutes >= 100LL * 24 * 60) return std::nullopt;
  char out[8];
  std::snprintf(out, sizeof out, "%02lld%02lld%02lld", minutes / (24 * 60), minutes / 60 % 24,
                minutes % 60);
  return std::string(out);
}

}  // namespace

// CLI11 keeps references to the request's fields, so the request must outlive the parsing.
void AddAlterOptions(CLI::App& alter, AlterRequest& request) {
  alter.add_option("ID", request.ids, "The jobs' ids")->required();
  alter
      .add_option("--time-to-send", request.timeToSend,
                  "When to send: now, or YYYY-MM-DD HH:MM in local time")
      ->type_name("TIME");
  alter
      .add_option("--kill-after", request.killAfter,
                  "Give up this long after the time to send: days, hours and minutes, e.g. 90m, "
                  "3h, 1d12h (less than 100 days)")
      ->type_name("SPAN");
  alter.add_option("--tries", request.tries, "The most times to try sending")
      ->type_name("N")
      ->check(CLI::Range(1, 255));
  alter
      .add_option("--priority", request.priority,
                  "The scheduling priority, 0 to 255; lower goes first (127 is the usual)")
      ->type_name("N")
      ->check(CLI::Range(0, 255));
  alter.add_flag("--json", request.json, "One JSON object a job");
}

// Gives the parameters in the order they are to be sent, and throws UsageError for a bad value or
// when there is nothing to change. It needs no connection, so it also serves as the check before
// connecting.
std::vector<hylafax::Parameter> AlterParameters(const AlterRequest& request) {
  std::vector<hylafax::Parameter> parameters;
  if (!request.timeToSend.empty()) {
    if (request.timeToSend == "now") {
      parameters.push_back({"SENDTIME", "NOW"});
    } else if (const auto utc = UtcSendTime(request.timeToSend)) {
      parameters.push_back({"SENDTIME", *utc});
    } else {
      throw UsageError("--time-to-send: not now nor a time YYYY-MM-DD HH:MM: \"" +
                       request.timeToSend + "\"");
    }
  }
  // After the time to send: the server counts the kill time from it.
  if (!request.killAfter.empty()) {
    const auto span = KillSpan(request.killAfter);
    if (!span)
      throw UsageError("--kill-after: not a span such as 90m, 3h or 1d12h under 100 days: \"" +
                       request.killAfter + "\"");
    parameters.push_back({"LASTTIME", *span});
  }
  // Tests whether a value was given, not what it is, so a priority of 0 is still sent.
  if (request.tries) parameters.push_back({"MAXTRIES", std::to_string(*request.tries)});
  if (request.priority) parameters.push_back({"SCHEDPRI", std::to_string(*request.priority)});
  if (parameters.empty())
    throw UsageError(
        "alter: nothing to change (--time-to-send, --kill-after, --tries, --priority)");
  return parameters;
}

// The parameters are built once, so each job gets the same time even if the work takes a while.
// The session is left open for the caller to end.
int AlterJobs(hylafax::Client& client, const AlterRequest& request) {
  const auto parameters = AlterParameters(request);
  return EachJob(request.ids, request.json, "altered",
                 [&](const std::string& id) { client.Alter(id, parameters); });
}

// The app owns the subcommand; command_ is borrowed. This object must stay in place until parsing
// is done, as the options write into its members.
AlterCommand::AlterCommand(CLI::App& app) {
  command_ = app.add_subcommand(
      "alter", "Change queued jobs of a HylaFAX server: time to send, kill time, tries, priority");
  AddServerOptions(*command_, connection_);
  AddAlterOptions(*command_, request_);
}

// Gives nullopt when alter was not chosen. The server is looked up first, then the values are
// checked, so a missing server is reported ahead of a bad value.
std::optional<int> AlterCommand::Run() {
  if (!*command_) return std::nullopt;
  FillServerDefaults("--hylafax", connection_.server, connection_.user);
  AlterParameters(request_);  // a value that is none is refused before connecting
  hylafax::Client client = Connect(connection_);
  const int status = AlterJobs(client, request_);
  client.Quit();
  return status;
}

}  // namespace faxbridge_cli
