/*
 * Declares the shared server options on a subcommand, opens the logged-in client from what they
 * hold, and renders the server's bytes and times for output. AddServerOptions binds CLI11 to the
 * fields of a ServerConnection, parsing fills them, and Connect reads them, so that object must
 * outlive the parse and Connect comes after it.
 */
#include "ServerConnection.h"

#include <ctime>
#include <stdexcept>

#include "CodePage1252.h"
#include "HylafaxSend.h"
#include "ProtocolTrace.h"
#include "UsageError.h"

namespace faxbridge_cli {

namespace {

// Parse's invalid_argument becomes a UsageError here, so a mistyped address is reported with the
// option's name in front.
hylafax::ServerAddress Address(const std::string& text) {
  try {
    return hylafax::ServerAddress::Parse(text);
  } catch (const std::invalid_argument& error) {
    throw UsageError(std::string("--hylafax: ") + error.what());
  }
}

}  // namespace

void AddServerOptions(CLI::App& command, ServerConnection& connection) {
  command
      .add_option("--hylafax", connection.server,
                  "The HylaFAX server (port 4559 unless given; default: FAXSERVER, else the "
                  "settings file's hylafax)")
      ->type_name("HOST[:PORT]")
      ->expected(0, 1);
  command
      .add_option("--user", connection.user,
                  "The user to log in as (default: FAXUSER, else the settings file's user, else "
                  "the login name)")
      ->type_name("NAME");
  command
      .add_option("--password-file", connection.passwordFile,
                  "The password, where the server asks one (else FAXBRIDGE_HYLAFAX_PASSWORD)")
      ->type_name("FILE");
  command.add_flag("-v,--verbose", connection.verbose,
                   "Show the exchange with the server on standard error (passwords as ****)");
}

hylafax::Client Connect(const ServerConnection& connection) {
  return hylafax::Client(Address(connection.server),
                         HylafaxLogin({"", connection.user, connection.passwordFile}),
                         TracedClientOptions(connection.verbose));
}

std::string ServerText(const std::string& bytes) { return Cp1252ToUtf8(bytes); }

std::string LocalTime(std::int64_t seconds) {
  if (seconds == 0) return "now";
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &time);
#else
  // localtime_r writes into the caller's struct, not the static one that localtime shares between
  // callers.
  localtime_r(&time, &local);
#endif
  // A four-digit year makes 16 characters and the terminator, so 32 bytes leave room to spare.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace faxbridge_cli
