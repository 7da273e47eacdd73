// faxbridge inbox (and received, its old name): the faxes a HylaFAX server received, or one of
// them fetched as TIFF (and its pages as PNG pictures).
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "ServerConnection.h"

namespace faxbridge_cli {

class InboxCommand {
 public:
  explicit InboxCommand(CLI::App& app);  // adds inbox and received
  // The exit status; nullopt when neither was chosen.
  std::optional<int> Run();

 private:
  int Fetch(hylafax::Client& client);
  int List(hylafax::Client& client);

  CLI::App* inbox_ = nullptr;
  CLI::App* received_ = nullptr;  // inbox's old name, kept for old command lines, unlisted
  ServerConnection connection_;
  bool json_ = false;
  std::string fetch_, to_, png_;
  bool force_ = false;  // --fetch replaces the file --to names
};

}  // namespace faxbridge_cli
