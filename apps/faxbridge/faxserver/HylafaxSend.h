// send --hylafax: the job queued as ever through the embedded winfaxsim, then handed to a HylaFAX
// server instead of WinFax.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <delivery/Translation.h>
#include <hylafax/Client.h>
#include <CLI/CLI.hpp>

#include "Peer.h"
#include "SendWait.h"

namespace delivery {
class ServerOutlet;
}

namespace faxbridge_cli {

struct HylafaxOptions {
  std::string server;               // HOST[:PORT]; empty: send to WinFax as before
  std::string user;                 // empty: the login name
  std::string passwordFile;         // empty: FAXBRIDGE_HYLAFAX_PASSWORD, where set
  bool verbose = false;             // the protocol exchange on standard error, secrets masked
  bool replaceUnprintable = false;  // a text attachment's unshowable characters sent as '?'
  bool json = false;  // each recipient's job as a JSON object, not a "NUMBER: job ID" line
  delivery::ServerJobSettings jobSettings{};  // of every recipient's job
  WaitRequest wait{};  // --wait: until every recipient's fax is sent or has failed
};

// --hylafax, --user and --password-file on `send`, or on another subcommand with its own words
// for --hylafax. --hylafax given alone names the default server (ServerSettings.h).
void AddHylafaxOptions(CLI::App& command, HylafaxOptions& options,
                       const std::string& serverHelp = "");
// -v/--verbose: options.verbose; --json: options.json.
void AddVerboseAndJsonOptions(CLI::App& command, HylafaxOptions& options);
// --replace-unprintable: options.replaceUnprintable.
void AddReplaceUnprintableOption(CLI::App& command, HylafaxOptions& options);

// The server that --hylafax names; a UsageError when it names none.
hylafax::ServerAddress HylafaxAddress(const HylafaxOptions& options);
// The login: --user or the login name, and the password of --password-file or the environment.
hylafax::Login HylafaxLogin(const HylafaxOptions& options);
// The first line of a file that holds a secret, without its line end; a UsageError naming
// `option` and the file when it cannot be read. The secret is never shown.
std::string ReadSecretFile(const std::string& option, const std::string& file);

// Runs a send (`run`, with the peer it is given) whose job goes to the server (--hylafax's, else
// the default server and user, ServerSettings.h): prints each
// recipient's job ("555-01-23: job 17") on standard output and each note on standard error.
// The exit status: 0 every job accepted, 1 a step failed or the server did not take the job
// (the message names the server and what it refused); a UsageError for the options. With
// options.wait, then waits for the jobs taken (SendWait.h): 0 only when every fax was sent; with
// json, each recipient's object is then the one of its result.
int SendToHylafax(const HylafaxOptions& options, PeerOptions peer,
                  const std::function<int(const PeerOptions&)>& run);

}  // namespace faxbridge_cli
