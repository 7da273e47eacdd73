/*
 * Runs the inbox command against a HylaFAX server, either listing the received faxes or
 * downloading one. The constructor binds the options to members, so Run must come after CLI11 has
 * parsed the command line. Run fills in the server defaults, checks which options go together and
 * connects, then hands the client to List or, when a fax is named, to Fetch. Both end the session
 * with Quit before they report success.
 */
#include "InboxCommand.h"

#include <cstdio>
#include <stdexcept>

#include <hylafax/Client.h>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "FaxPages.h"
#include "IsoTime.h"
#include "OutputFile.h"
#include "ServerSettings.h"
#include "UsageError.h"

namespace faxbridge_cli {

InboxCommand::InboxCommand(CLI::App& app) {
  // inbox, and received as it was named before (a letter from receive), unlisted.
  inbox_ = app.add_subcommand("inbox", "The faxes a HylaFAX server received");
  received_ = app.add_subcommand("received", "The faxes a HylaFAX server received (as inbox)");
  received_->group("");
  for (CLI::App* inbox : {inbox_, received_}) {
    // Both subcommands bind the same members, so the code after parsing need not know which name
    // was typed.
    AddServerOptions(*inbox, connection_);
    inbox->add_flag("--json", json_, "One JSON object a fax");
    inbox->add_option("--fetch", fetch_, "Download this received fax (TIFF)")->type_name("NAME");
    inbox
        ->add_option("--to", to_,
                     "The file --fetch writes, made afresh (never written through a link); one "
                     "there already is refused unless --force")
        ->type_name("FILE");
    inbox->add_flag("--force", force_, "With --fetch: replace the file --to names");
    inbox
        ->add_option("--png", png_,
                     "Also write the fetched fax's pages as PNG pictures (FILE, or FILE-1, "
                     "FILE-2, ... before the extension for more than one page)")
        ->type_name("FILE");
  }
}

std::optional<int> InboxCommand::Run() {
  if (!*inbox_ && !*received_) return std::nullopt;
  FillServerDefaults("--hylafax", connection_.server, connection_.user);
  // These checks stand before Connect, so a wrong combination ends in a UsageError without a
  // connection. Comparing emptiness passes both or neither, and refuses one alone.
  if (fetch_.empty() != to_.empty()) throw UsageError("--fetch and --to go together");
  if (!png_.empty() && fetch_.empty()) throw UsageError("--png goes with --fetch");
  if (force_ && fetch_.empty()) throw UsageError("--force goes with --fetch");
  hylafax::Client client = Connect(connection_);
  return fetch_.empty() ? List(client) : Fetch(client);
}

int InboxCommand::Fetch(hylafax::Client& client) {
  // The whole fax is in memory before the output file is touched, so an exception from the
  // download leaves an existing file at --to as it was.
  const std::string bytes = client.Fetch(fetch_);
  client.Quit();
  try {
    WriteOutputFile(to_, bytes, force_ ? TExisting::Replace : TExisting::Refuse);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "faxbridge: --to: %s\n", e.what());
    return kExitStepFailed;
  }
  std::printf("%s: %zu bytes to %s\n", fetch_.c_str(), bytes.size(), to_.c_str());
  if (!png_.empty()) {
    try {
      // The pages are made from the file just written to to_, so this must follow WriteOutputFile.
      // On failure the TIFF stays, but the exit status reports a failed step.
      for (const auto& page : WriteFaxPagesAsPng(to_, png_))
        std::printf("%s: a page to %s\n", fetch_.c_str(), page.string().c_str());
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "faxbridge: %s\n", e.what());
      return kExitStepFailed;
    }
  }
  return kExitDone;
}

int InboxCommand::List(hylafax::Client& client) {
  for (const auto& fax : client.ListReceived()) {
    // A ReceivedTime of 0 means there is no time to format; the server's own text is shown
    // instead.
    const std::string received = fax.ReceivedTime != 0 ? LocalTime(fax.ReceivedTime) : fax.Received;
    if (json_) {
      const nlohmann::ordered_json object = {
          {"file", ServerText(fax.File)},
          {"sender", ServerText(fax.Sender)},
          {"pages", fax.Pages},
          {"time",
           fax.ReceivedTime != 0 ? IsoLocalTime(fax.ReceivedTime) : ServerText(fax.Received)},
          {"resolution", fax.Resolution},
          {"size", fax.Size},
          {"receiving", fax.Receiving},
          {"error", ServerText(fax.Error)}};
      std::printf("%s\n", object.dump().c_str());
    } else {
      // The column widths pad but do not cut, so a long name shifts the rest of its line. The
      // temporary error string lives until printf returns, which keeps its c_str() valid.
      std::printf("%-20s %-20s pages %d %s %s lines/inch%s%s\n", fax.File.c_str(),
                  fax.Sender.c_str(), fax.Pages, received.c_str(), fax.Resolution.c_str(),
                  fax.Receiving ? " (still arriving)" : "",
                  fax.Error.empty() ? "" : (" error: " + fax.Error).c_str());
    }
  }
  client.Quit();
  return kExitDone;
}

}  // namespace faxbridge_cli
