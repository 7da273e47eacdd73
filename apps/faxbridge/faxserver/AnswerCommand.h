// receive --hylafax: a modem of a HylaFAX server answers a call now (the server's ANSWER, which
// needs its administrator's password).
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "ServerConnection.h"

namespace faxbridge_cli {

class AnswerCommand {
 public:
  // Adds --hylafax, its login options, --modem and --admin-password-file to receive.
  explicit AnswerCommand(CLI::App& receive);
  // The exit status; nullopt when receive was not chosen with --hylafax.
  std::optional<int> Run();

 private:
  CLI::App* receive_ = nullptr;
  CLI::Option* server_ = nullptr;
  ServerConnection connection_;
  std::string modem_, admin_password_file_;
};

}  // namespace faxbridge_cli
