/*
 * Adds the status, cancel, alter, inbox and received subcommands for a HylaFAX server and, where
 * the app already has a receive subcommand, gives it server options too. The constructor binds the
 * command line to one Options object; after parsing, Run sees which subcommand was chosen, fills
 * in the server and user, and calls the function that does the work. That function makes one
 * connection, ends it with Quit and returns the exit status. Checks of the given options come
 * before connecting. Several subcommands write to the same fields, so a field's meaning depends on
 * the subcommand chosen.
 */
#include "ServerCommands.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <hylafax/Client.h>
#include <vcl/CalendarTime.h>
#include <nlohmann/json.hpp>

#include "AlterCommand.h"
#include "CodePage1252.h"
#include "Commands.h"
#include "EachJob.h"
#include "FaxPages.h"
#include "HylafaxSend.h"
#include "IsoTime.h"
#include "OutboxStatus.h"
#include "OutputFile.h"
#include "ProtocolTrace.h"
#include "ServerSettings.h"
#include "UsageError.h"

namespace faxbridge_cli {

// CLI11 keeps references to these fields and writes to them while parsing, so the object must stay
// at one address from the constructor until Run. Holding it through a pointer gives that. The
// CLI::App and CLI::Option pointers are borrowed: the app owns what they point to.
struct ServerCommands::Options {
  CLI::App* status = nullptr;
  CLI::App* cancel = nullptr;
  CLI::App* alter = nullptr;
  AlterRequest alterRequest;
  CLI::App* inbox = nullptr;
  CLI::App* received = nullptr;  // inbox's old name, kept for old command lines, unlisted
  std::string server, user, passwordFile;
  std::string job;
  std::string outbox;  // status of a store-and-forward server's outbox instead of a server
  bool json = false;
  bool noHeader = false;  // status: no header line
  bool verbose = false;   // the protocol exchange on standard error
  std::vector<std::string> cancelIds;
  std::string fetch, to, png;
  bool force = false;           // received --fetch replaces the file --to names
  CLI::App* receive = nullptr;  // the receive subcommand, given --hylafax
  // Tells whether receive was given --hylafax at all. The server text cannot tell that, since the
  // option may be given without a value. Null when there is no receive subcommand.
  CLI::Option* receiveServer = nullptr;
  std::string modem, adminPasswordFile;
};

namespace {

using Options = ServerCommands::Options;

// --hylafax, --user, --password-file and -v/--verbose, for each subcommand that talks to the
// server.
void AddServerOptions(CLI::App& command, std::string& server, std::string& user,
                      std::string& passwordFile, bool& verbose) {
  // Zero or one value: given alone, the option leaves the server to be found by the defaults that
  // Run looks up.
  command
      .add_option("--hylafax", server,
                  "The HylaFAX server (port 4559 unless given; default: FAXSERVER, else the "
                  "settings file's hylafax)")
      ->type_name("HOST[:PORT]")
      ->expected(0, 1);
  command
      .add_option("--user", user,
                  "The user to log in as (default: FAXUSER, else the settings file's user, else "
                  "the login name)")
      ->type_name("NAME");
  command
      .add_option("--password-file", passwordFile,
                  "The password, where the server asks one (else FAXBRIDGE_HYLAFAX_PASSWORD)")
      ->type_name("FILE");
  command.add_flag("-v,--verbose", verbose,
                   "Show the exchange with the server on standard error (passwords as ****)");
}

// The login as send --hylafax makes it: --user or the login name, the password of
// --password-file or the environment.
hylafax::Login MakeLogin(const std::string& user, const std::string& passwordFile) {
  return HylafaxLogin({"", user, passwordFile});
}

// A malformed address becomes a UsageError that names the option, so it is reported like other
// mistakes on the command line.
hylafax::ServerAddress Address(const std::string& text) {
  try {
    return hylafax::ServerAddress::Parse(text);
  } catch (const std::invalid_argument& error) {
    throw UsageError(std::string("--hylafax: ") + error.what());
  }
}

// A connection to the server that --hylafax names, logged in; with --verbose, traced.
hylafax::Client Connect(const Options& o) {
  // The arguments are worked out before the client is constructed, so an address that does not
  // parse is refused before any connection is tried.
  return hylafax::Client(Address(o.server), MakeLogin(o.user, o.passwordFile),
                         TracedClientOptions(o.verbose));
}

// The server's text (code page 1252, as the component sends it) as JSON takes it: UTF-8.
std::string Text(const std::string& bytes) { return Cp1252ToUtf8(bytes); }

// A time the server gives in seconds since 1970, in the user's local time.
std::string LocalTime(std::int64_t seconds) {
  // Zero stands for a job with no set time, not for the first second of 1970.
  if (seconds == 0) return "now";
  const std::time_t time = static_cast<std::time_t>(seconds);
  // The conversion may give no value; the zeroed tm then stands in, so that an empty optional is
  // not read.
  const std::tm local = vcl::LocalCalendarTime(time).value_or(std::tm{});
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// Prints either one job's parameters or the list of jobs, as JSON or as plain text. In JSON each
// object is a line of its own rather than an element of an array, so a reader can take the output
// line by line, and an empty list prints nothing.
int Status(const Options& o) {
  hylafax::Client client = Connect(o);
  // --job given, even empty: that one job, never the whole list.
  if (o.status->get_option("--job")->count() > 0) {
    const auto parameters = client.JobParameters(o.job);
    if (o.json) {
      // The ordered kind keeps the parameters in the server's order; the plain json type would
      // sort them by key. A name that comes twice keeps its first place and takes the later value.
      nlohmann::ordered_json object;
      // The server's names (DIALSTRING) in the keys' one style, snake_case: dialstring.
      for (const auto& parameter : parameters) {
        std::string key = Text(parameter.Name);
        // Changes ASCII letters alone, whatever the locale: 'D' (68) becomes 68 - 65 + 97 = 100,
        // 'd'. The bytes of a multibyte UTF-8 character lie outside A to Z and stay whole.
        for (char& ch : key)
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        object[key] = Text(parameter.Value);
      }
      // dump throws on a string that is not valid UTF-8, which is why names and values went
      // through Text first. It also escapes line breaks, so the object stays on one line.
      std::printf("%s\n", object.dump().c_str());
    } else {
      // Plain text goes out in the server's own bytes, without the conversion that JSON needs.
      for (const auto& parameter : parameters)
        std::printf("%s: %s\n", parameter.Name.c_str(), parameter.Value.c_str());
    }
    client.Quit();
    return kExitDone;
  }
  const auto jobs = client.ListJobs();
  // The widths here (5, 8, 16, 20) must match those of the job line below, or the header no longer
  // stands over its columns. JSON output has no header in any case.
  if (!o.json && !o.noHeader)
    std::printf("%-5s %-8s %-16s %-20s %s\n", "JOB", "STATE", "NUMBER", "RECIPIENT",
                "PAGES, DIALS, TRIES, TIME TO SEND, STATUS");
  for (const auto& job : jobs) {
    const std::string state = hylafax::StateName(job.StateCode);
    if (o.json) {
      // The key names and their order are what scripts reading the output see. send_time holds
      // either the word now or an ISO time, so a reader must accept both.
      const nlohmann::ordered_json object = {
          {"id", job.Id},
          {"state", state},
          {"number", Text(job.Number)},
          {"recipient", Text(job.Recipient)},
          {"company", Text(job.Company)},
          {"owner", Text(job.Owner)},
          {"pages", job.PagesSent},
          {"total_pages", job.PagesTotal},
          {"dials", job.Dials},
          {"max_dials", job.MaxDials},
          {"tries", job.Tries},
          {"max_tries", job.MaxTries},
          {"send_time", job.SendTime == 0 ? "now" : IsoLocalTime(job.SendTime)},
          {"status", Text(job.Status)},
          {"finished", job.Finished}};
      std::printf("%s\n", object.dump().c_str());
    } else {
      // The widths are minimums: a longer number or name pushes the rest of the line to the right
      // and is not cut.
      std::printf("%-5s %-8s %-16s %-20s pages %d/%d dials %d/%d tries %d/%d %s %s\n",
                  job.Id.c_str(), state.c_str(), job.Number.c_str(), job.Recipient.c_str(),
                  job.PagesSent, job.PagesTotal, job.Dials, job.MaxDials, job.Tries, job.MaxTries,
                  LocalTime(job.SendTime).c_str(), job.Status.c_str());
    }
  }
  client.Quit();
  return kExitDone;
}

// The ids share one connection. EachJob is handed the ids and the action for one id, and what it
// returns becomes the exit status, after the session is ended.
int Cancel(const Options& o) {
  hylafax::Client client = Connect(o);
  const int status =
      EachJob(o.cancelIds, o.json, "cancelled", [&](const std::string& id) { client.Cancel(id); });
  client.Quit();
  return status;
}

// With --fetch, downloads one fax to a file and perhaps makes pictures of it; without, lists the
// received faxes. The two uses share the connection code but nothing after it.
int Received(const Options& o) {
  // The two emptiness tests differ just when one option is given without the other.
  if (o.fetch.empty() != o.to.empty()) throw UsageError("--fetch and --to go together");
  if (!o.png.empty() && o.fetch.empty()) throw UsageError("--png goes with --fetch");
  if (o.force && o.fetch.empty()) throw UsageError("--force goes with --fetch");
  hylafax::Client client = Connect(o);
  if (!o.fetch.empty()) {
    // The whole fax is held in memory and the session is ended before the file is written, so a
    // slow or failing disk does not hold the server's connection.
    const std::string bytes = client.Fetch(o.fetch);
    client.Quit();
    try {
      // A failure to write is reported here and gives the status of a failed step. UsageError is a
      // runtime_error as well, so one thrown inside this try would end the same way.
      WriteOutputFile(o.to, bytes, o.force ? TExisting::Replace : TExisting::Refuse);
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "faxbridge: --to: %s\n", e.what());
      return kExitStepFailed;
    }
    std::printf("%s: %zu bytes to %s\n", o.fetch.c_str(), bytes.size(), o.to.c_str());
    // The pages are read back from the file just written, so this must follow the write. If it
    // fails, the fetched TIFF stays where it is, though the exit status tells of a failure.
    if (!o.png.empty()) {
      try {
        for (const auto& page : WriteFaxPagesAsPng(o.to, o.png))
          std::printf("%s: a page to %s\n", o.fetch.c_str(), page.string().c_str());
      } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "faxbridge: %s\n", e.what());
        return kExitStepFailed;
      }
    }
    return kExitDone;
  }
  for (const auto& fax : client.ListReceived()) {
    // A ReceivedTime of zero means there is no time in seconds; the server's own text is then
    // shown as it came. The JSON below makes the same choice with an ISO time.
    const std::string received = fax.ReceivedTime != 0 ? LocalTime(fax.ReceivedTime) : fax.Received;
    if (o.json) {
      const nlohmann::ordered_json object = {
          {"file", Text(fax.File)},
          {"sender", Text(fax.Sender)},
          {"pages", fax.Pages},
          {"time", fax.ReceivedTime != 0 ? IsoLocalTime(fax.ReceivedTime) : Text(fax.Received)},
          {"resolution", fax.Resolution},
          {"size", fax.Size},
          {"receiving", fax.Receiving},
          {"error", Text(fax.Error)}};
      std::printf("%s\n", object.dump().c_str());
    } else {
      // The last two fields bring their own leading space, so a complete fax without an error ends
      // right after the resolution. The joined error text is a temporary that lives until printf
      // returns, so its c_str stays valid for the call.
      std::printf("%-20s %-20s pages %d %s %s lines/inch%s%s\n", fax.File.c_str(),
                  fax.Sender.c_str(), fax.Pages, received.c_str(), fax.Resolution.c_str(),
                  fax.Receiving ? " (still arriving)" : "",
                  fax.Error.empty() ? "" : (" error: " + fax.Error).c_str());
    }
  }
  client.Quit();
  return kExitDone;
}

// Has the named modem answer a call. The modem and the administrator password are both required,
// and both are checked before connecting.
int Answer(const Options& o) {
  if (o.modem.empty()) throw UsageError("--hylafax: --modem NAME is required");
  std::optional<std::string> admin;
  // The file wins over the environment. A variable that is set but empty still counts as a
  // password, since getenv gives null just for one that is not set.
  if (!o.adminPasswordFile.empty()) {
    admin = ReadSecretFile("--admin-password-file", o.adminPasswordFile);
  } else if (const char* password = std::getenv("FAXBRIDGE_HYLAFAX_ADMIN_PASSWORD")) {
    admin = password;
  }
  if (!admin)
    throw UsageError(
        "--hylafax: an administrator password from --admin-password-file or "
        "FAXBRIDGE_HYLAFAX_ADMIN_PASSWORD is required");
  hylafax::Client client = Connect(o);
  // The administrator password goes to the server before the request to answer, on the same
  // connection.
  client.Admin(*admin);
  client.Answer(o.modem);
  client.Quit();
  std::printf("%s: answering\n", o.modem.c_str());
  return kExitDone;
}

}  // namespace

// The receive subcommand must be in the app before this runs, or its server options are left out.
// Parsing must come after this and before Run.
ServerCommands::ServerCommands(CLI::App& app) : options_(std::make_unique<Options>()) {
  Options& o = *options_;
  o.status = app.add_subcommand("status", "The jobs of a HylaFAX server, waiting and done");
  AddServerOptions(*o.status, o.server, o.user, o.passwordFile, o.verbose);
  o.status->add_option("--job", o.job, "One job, with every parameter")->type_name("ID");
  // Or the outbox of faxbridge serve: what became of the jobs it took.
  CLI::Option* statusServer = o.status->get_option("--hylafax");
  // CLI11 refuses a command line with both options, as an outbox is looked at instead of a server.
  o.status
      ->add_option("--outbox", o.outbox,
                   "The outbox of faxbridge serve: each job's state, recipients and server job ids")
      ->type_name("DIR")
      ->excludes(statusServer);
  o.status->add_flag("--json", o.json, "One JSON object a job");
  o.status->add_flag("--no-header", o.noHeader, "Leave out the header line of the job list");

  o.cancel = app.add_subcommand("cancel", "Remove jobs from a HylaFAX server");
  AddServerOptions(*o.cancel, o.server, o.user, o.passwordFile, o.verbose);
  o.cancel->add_option("ID", o.cancelIds, "The jobs' ids")->required();
  o.cancel->add_flag("--json", o.json, "One JSON object a job");

  o.alter = app.add_subcommand(
      "alter", "Change queued jobs of a HylaFAX server: time to send, kill time, tries, priority");
  AddServerOptions(*o.alter, o.server, o.user, o.passwordFile, o.verbose);
  AddAlterOptions(*o.alter, o.alterRequest);

  // inbox, and received as it was named before (a letter from receive), unlisted.
  o.inbox = app.add_subcommand("inbox", "The faxes a HylaFAX server received");
  o.received = app.add_subcommand("received", "The faxes a HylaFAX server received (as inbox)");
  // An empty group name keeps a subcommand out of the help while it still parses.
  o.received->group("");
  // Both names bind the same fields, so Run can treat them as one.
  for (CLI::App* inbox : {o.inbox, o.received}) {
    AddServerOptions(*inbox, o.server, o.user, o.passwordFile, o.verbose);
    inbox->add_flag("--json", o.json, "One JSON object a fax");
    inbox->add_option("--fetch", o.fetch, "Download this received fax (TIFF)")->type_name("NAME");
    inbox
        ->add_option("--to", o.to,
                     "The file --fetch writes, made afresh (never written through a link); one "
                     "there already is refused unless --force")
        ->type_name("FILE");
    inbox->add_flag("--force", o.force, "With --fetch: replace the file --to names");
    inbox
        ->add_option("--png", o.png,
                     "Also write the fetched fax's pages as PNG pictures (FILE, or FILE-1, "
                     "FILE-2, ... before the extension for more than one page)")
        ->type_name("FILE");
  }

  // receive --hylafax: a modem of the server answers a call now.
  try {
    // CLI11 throws when there is no such subcommand; the pointer then stays null and the receive
    // options are passed over.
    o.receive = app.get_subcommand("receive");
  } catch (const CLI::OptionNotFound&) {
  }
  if (o.receive != nullptr) {
    o.receiveServer =
        o.receive
            ->add_option("--hylafax", o.server,
                         "Have a modem of this HylaFAX server answer instead (port 4559 unless "
                         "given; given alone: FAXSERVER, else the settings file's hylafax)")
            ->type_name("[HOST[:PORT]]")
            ->expected(0, 1);
    o.receive->add_option("--user", o.user, "With --hylafax: the user to log in as")
        ->type_name("NAME");
    o.receive
        ->add_option("--password-file", o.passwordFile,
                     "With --hylafax: the password (else FAXBRIDGE_HYLAFAX_PASSWORD)")
        ->type_name("FILE");
    o.receive->add_option("--modem", o.modem, "With --hylafax: the modem")->type_name("NAME");
    o.receive
        ->add_option("--admin-password-file", o.adminPasswordFile,
                     "With --hylafax: the administrator's password (else "
                     "FAXBRIDGE_HYLAFAX_ADMIN_PASSWORD)")
        ->type_name("FILE");
    o.receive->add_flag("-v,--verbose", o.verbose,
                        "With --hylafax: show the exchange with the server on standard error "
                        "(passwords as ****)");
  }
}

// Defined here because deleting through unique_ptr needs the complete Options type, which this
// file defines.
ServerCommands::~ServerCommands() = default;

// A subcommand converts to true once it has been parsed. When none of these was chosen, nullopt
// lets the caller go on to other commands.
std::optional<int> ServerCommands::Run() {
  Options& o = *options_;
  // Comes before the search for a server, since an outbox is read without one.
  if (*o.status && !o.outbox.empty()) return ShowOutboxStatus(o.outbox, o.json);
  // A receive without --hylafax is not handled here and falls through to nullopt.
  const bool answering = o.receive != nullptr && *o.receive && *o.receiveServer;
  // The call also fills in the server and user that Status uses. status has its own message
  // because --outbox would do as well as a server.
  if (*o.status && !FindServerDefaults(o.server, o.user))
    throw UsageError(
        "status: --hylafax HOST[:PORT] or --outbox DIR is required (no server is "
        "named in FAXSERVER or in " +
        SettingsFile().string() + ")");
  if (*o.cancel || *o.alter || *o.inbox || *o.received || answering)
    FillServerDefaults("--hylafax", o.server, o.user);
  if (*o.status) return Status(o);
  if (*o.cancel) return Cancel(o);
  if (*o.alter) {
    // The result is dropped; AlterJobs builds the parameters again when it needs them.
    AlterParameters(o.alterRequest);  // a value that is none is refused before connecting
    hylafax::Client client = Connect(o);
    const int status = AlterJobs(client, o.alterRequest);
    client.Quit();
    return status;
  }
  if (*o.inbox || *o.received) return Received(o);
  if (answering) return Answer(o);
  return std::nullopt;
}

}  // namespace faxbridge_cli
