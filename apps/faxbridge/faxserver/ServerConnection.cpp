#include "ServerConnection.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <stdexcept>

#include <vcl/CalendarTime.h>

#include "CodePage1252.h"
#include "LoginName.h"
#include "ProtocolTrace.h"
#include "SecretFileAccess.h"
#include "UsageError.h"

namespace faxbridge_cli {

namespace {

constexpr const char* kPasswordVariable = "FAXBRIDGE_HYLAFAX_PASSWORD";

// The login options, each declared here only. With insteadHelp, the subcommand talks to WinFax
// unless --hylafax is given, and the others need it.
CLI::Option* AddLoginOptions(CLI::App& command, ServerConnection& connection,
                             const std::string* insteadHelp) {
  const std::string defaults = "FAXSERVER, else the settings file's hylafax";
  CLI::Option* server =
      insteadHelp != nullptr
          ? command
                .add_option("--hylafax", connection.server,
                            *insteadHelp + "; given alone: " + defaults)
                ->type_name("[HOST[:PORT]]")
          : command
                .add_option(
                    "--hylafax", connection.server,
                    "The HylaFAX server (port 4559 unless given; default: " + defaults + ")")
                ->type_name("HOST[:PORT]");
  server->expected(0, 1);
  CLI::Option* user =
      command
          .add_option("--user", connection.user,
                      "The user to log in as on the HylaFAX server (default: FAXUSER, else the "
                      "settings file's user, else the login name)")
          ->type_name("NAME");
  CLI::Option* password =
      command
          .add_option("--password-file", connection.passwordFile,
                      std::string("Read the HylaFAX password from the first line of FILE, where "
                                  "the server asks for one (else from ") +
                          kPasswordVariable + ")")
          ->type_name("FILE");
  if (insteadHelp != nullptr) {
    user->needs(server);
    password->needs(server);
  }
  return server;
}

CLI::Option* AddVerbose(CLI::App& command, ServerConnection& connection) {
  return command.add_flag(
      "-v,--verbose", connection.verbose,
      "Show the exchange with the HylaFAX server on standard error (passwords as ****)");
}

// The password's first line, without its line end; never shown.
std::optional<std::string> Password(const ServerConnection& connection) {
  if (!connection.passwordFile.empty())
    return ReadSecretFile("--password-file", connection.passwordFile);
  if (const char* password = std::getenv(kPasswordVariable)) return std::string(password);
  return std::nullopt;
}

}  // namespace

void AddServerOptions(CLI::App& command, ServerConnection& connection) {
  AddLoginOptions(command, connection, nullptr);
  AddVerbose(command, connection);
}

void AddHylafaxOptions(CLI::App& command, ServerConnection& connection,
                       const std::string& serverHelp) {
  AddLoginOptions(command, connection, &serverHelp);
}

void AddVerboseOption(CLI::App& command, ServerConnection& connection) {
  AddVerbose(command, connection)->needs("--hylafax");
}

hylafax::ServerAddress HylafaxAddress(const ServerConnection& connection) {
  try {
    return hylafax::ServerAddress::Parse(connection.server);
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("--hylafax: ") + e.what());
  }
}

hylafax::Login HylafaxLogin(const ServerConnection& connection) {
  if (!connection.user.empty()) return {connection.user, Password(connection)};
  const auto name = LoginName();
  if (!name) throw UsageError("--hylafax: the login name is unknown; give --user NAME");
  return {*name, Password(connection)};
}

std::string ReadSecretFile(const std::string& option, const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError(option + ": cannot read " + file);
  std::string line;
  std::getline(in, line);
  if (in.bad()) throw UsageError(option + ": cannot read " + file);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) throw UsageError(option + ": " + file + " holds no password on its first line");
  WarnWhereOthersMayRead(option, file);
  return line;
}

hylafax::Client Connect(const ServerConnection& connection) {
  return hylafax::Client(HylafaxAddress(connection), HylafaxLogin(connection),
                         TracedClientOptions(connection.verbose));
}

std::string ServerText(const std::string& bytes) { return Cp1252ToUtf8(bytes); }

std::string LocalTime(std::int64_t seconds) {
  if (seconds == 0) return "now";
  const std::time_t time = static_cast<std::time_t>(seconds);
  const std::tm local = vcl::LocalCalendarTime(time).value_or(std::tm{});
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace faxbridge_cli
