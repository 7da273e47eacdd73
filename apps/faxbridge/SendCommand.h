// faxbridge send: the component's properties set in the order given (or a job file's job),
// then SendFax, to WinFax or, with --hylafax, to a HylaFAX server.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "HylafaxSend.h"
#include "JobFile.h"
#include "Peer.h"
#include "ServerJobOptions.h"

namespace faxbridge_cli {

class SendCommand {
 public:
  explicit SendCommand(CLI::App& app);  // adds the subcommand
  // The exit status; nullopt when send was not chosen.
  std::optional<int> Run();

 private:
  // The job file's steps, read once, sent to the peer or the fax server.
  int RunJobFile(Job steps, bool replaceUnprintable);
  int RunOptions();

  CLI::App* command_ = nullptr;
  PeerOptions peer_;
  std::string job_file_;
  CLI::Option* job_ = nullptr;
  std::map<std::string, std::vector<std::string>> values_;
  std::map<std::string, bool> flags_;
  std::vector<CLI::Option*> property_options_;
  HylafaxOptions hylafax_;
  const CLI::Option* server_ = nullptr;
  ServerJobValues server_job_;
};

}  // namespace faxbridge_cli
