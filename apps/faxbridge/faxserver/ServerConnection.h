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
  bool verbose = false;      // the protocol exchange on standard error
};

// --hylafax, --user, --password-file and -v/--verbose on a subcommand that talks to the server.
void AddServerOptions(CLI::App& command, ServerConnection& connection);

// A connection to the server that --hylafax names, logged in as send --hylafax logs in; with
// --verbose, traced. A UsageError naming --hylafax for an address that is none.
hylafax::Client Connect(const ServerConnection& connection);

// The server's text (code page 1252, as the component sends it) as JSON takes it: UTF-8.
std::string ServerText(const std::string& bytes);

// A time the server gives in seconds since 1970, in the user's local time ("YYYY-MM-DD HH:MM");
// 0 is "now".
std::string LocalTime(std::int64_t seconds);

}  // namespace faxbridge_cli
