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
#include "ServerConnection.h"

namespace delivery {
class ServerOutlet;
}

namespace faxbridge_cli {

// The server and login (ServerConnection.h), and what send makes of the job.
struct HylafaxOptions : ServerConnection {
  bool replaceUnprintable = false;  // a text attachment's unshowable characters sent as '?'
  bool json = false;  // each recipient's job as a JSON object, not a "NUMBER: job ID" line
  delivery::ServerJobSettings jobSettings{};  // of every recipient's job
  WaitRequest wait{};  // --wait: until every recipient's fax is sent or has failed
};

// send's --hylafax, --user and --password-file (ServerConnection.h).
void AddSendHylafaxOptions(CLI::App& send, HylafaxOptions& options);
// -v/--verbose: options.verbose; --json: options.json.
void AddVerboseAndJsonOptions(CLI::App& command, HylafaxOptions& options);
// --replace-unprintable: options.replaceUnprintable.
void AddReplaceUnprintableOption(CLI::App& command, HylafaxOptions& options);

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
