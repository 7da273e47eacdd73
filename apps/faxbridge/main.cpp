// faxbridge: send a fax job, ask for a fax to be received, review a queue, inspect the package
// and look at or edit the component stored in a form file; the HylaFAX server's jobs and faxes;
// serve, the store-and-forward DDE server.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "CheckedOutput.h"
#include "CommandLineFaults.h"
#include "Commands.h"
#include "FaxServerCommands.h"
#include "FormCommands.h"
#include "HelpCommands.h"
#include "InspectCommand.h"
#include "ReceiveCommand.h"
#include "ReviewCommand.h"
#include "SendCommand.h"
#include "ServeCommand.h"
#include "UsageError.h"

namespace {

using namespace faxbridge_cli;

// The exit status of the subcommand chosen, the first whose Run answers; nullopt when none did.
template <typename... Commands>
std::optional<int> RunChosen(Commands&... commands) {
  std::optional<int> status;
  ((status = status ? status : commands.Run()), ...);
  return status;
}

// The command's run; its exit status.
int RunCommand(int argc, char** argv) {
  CLI::App app{
      "faxbridge: hands fax jobs to WinFax over DDE (or to the embedded winfaxsim), or to a "
      "HylaFAX fax server",
      "faxbridge"};
  const std::string versionText = std::string("faxbridge ") + FAXBRIDGE_VERSION;
  app.set_version_flag("--version", versionText);
  app.require_subcommand(1);
  // The parser's own messages, as the command's: each subcommand takes it when added.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("faxbridge: ") + e.what() + "\nRun with --help for more information.\n";
  });
  // In the order --help lists them.
  SendCommand send(app);
  ReceiveCommand receive(app);
  ReviewCommand review(app);
  InspectCommand inspect(app);
  FormCommands form(app);
  FaxServerCommands server(app);
  ServeCommand serve(app);
  HelpCommands help(app, versionText);

  if (const auto fault = CommandLineFault(app, argc, argv)) {
    std::fprintf(stderr, "faxbridge: %s\nRun with --help for more information.\n", fault->c_str());
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitDone : kExitUsage;
  }
  try {
    if (const auto status = RunChosen(help, send, receive, review, inspect, form, server, serve))
      return *status;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "faxbridge: %s\n", e.what());
    return kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "faxbridge: %s\n", e.what());
    return kExitStepFailed;
  }
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) { return StandardOutputChecked(RunCommand(argc, argv)); }
