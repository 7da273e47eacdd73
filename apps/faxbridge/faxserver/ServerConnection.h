// What every subcommand that talks to a HylaFAX server shares: its login options, the logged-in
// connection they name, and the server's texts and times as the command shows them.
#pragma once

#include <cstdint>
#include <string>

#include <hylafax/Client.h>
#include <CLI/CLI.hpp>

namespace faxbridge_cli {

// The server and the login the options name; empty ones are filled from the defaults
// (ServerSettings.h) before connecting.
struct ServerConnection {
  std::string server;        // HOST[:PORT]
  std::string user;          // empty: the login name
  std::string passwordFile;  // empty: FAXBRIDGE_HYLAFAX_PASSWORD, where set
  bool verbose = false;      // the protocol exchange on standard error, secrets masked
};

// --hylafax, --user, --password-file and -v/--verbose on a subcommand that only talks to the
// server (status, cancel, alter, inbox).
void AddServerOptions(CLI::App& command, ServerConnection& connection);
// --hylafax, --user and --password-file on a subcommand that talks to the server instead of
// WinFax when --hylafax is given (serverHelp says what it does then; given alone it names the
// default server, ServerSettings.h); --user and --password-file need it.
void AddHylafaxOptions(CLI::App& command, ServerConnection& connection,
                       const std::string& serverHelp);
// -v/--verbose, needing --hylafax, on such a subcommand.
void AddVerboseOption(CLI::App& command, ServerConnection& connection);

// The server that --hylafax names; a UsageError naming --hylafax for an address that is none.
hylafax::ServerAddress HylafaxAddress(const ServerConnection& connection);
// The login: --user or the login name, and the password of --password-file or the environment.
hylafax::Login HylafaxLogin(const ServerConnection& connection);
// The first line of a file that holds a secret, without its line end; a UsageError naming
// `option` and the file when it cannot be read. The secret is never shown.
std::string ReadSecretFile(const std::string& option, const std::string& file);
// A connection to that server, logged in; with --verbose, traced.
hylafax::Client Connect(const ServerConnection& connection);

// The server's text (code page 1252, as the component sends it) as JSON takes it: UTF-8.
std::string ServerText(const std::string& bytes);

// A time the server gives in seconds since 1970, in the user's local time ("YYYY-MM-DD HH:MM");
// 0 is "now".
std::string LocalTime(std::int64_t seconds);

}  // namespace faxbridge_cli
