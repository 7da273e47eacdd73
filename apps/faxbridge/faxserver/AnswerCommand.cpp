#include "AnswerCommand.h"

#include <cstdio>
#include <cstdlib>

#include <hylafax/Client.h>

#include "Commands.h"
#include "ServerSettings.h"
#include "UsageError.h"

namespace faxbridge_cli {

AnswerCommand::AnswerCommand(CLI::App& receive) : receive_(&receive) {
  AddHylafaxOptions(receive, connection_,
                    "Have a modem of this HylaFAX server answer instead (port 4559 unless given)");
  server_ = receive.get_option("--hylafax");
  receive.add_option("--modem", modem_, "With --hylafax: the modem")->type_name("NAME");
  receive
      .add_option("--admin-password-file", admin_password_file_,
                  "With --hylafax: the administrator's password (else "
                  "FAXBRIDGE_HYLAFAX_ADMIN_PASSWORD)")
      ->type_name("FILE");
  AddVerboseOption(receive, connection_);
}

std::optional<int> AnswerCommand::Run() {
  if (!*receive_ || !*server_) return std::nullopt;
  FillServerDefaults("--hylafax", connection_.server, connection_.user);
  if (modem_.empty()) throw UsageError("--hylafax: --modem NAME is required");
  std::optional<std::string> admin;
  if (!admin_password_file_.empty()) {
    admin = ReadSecretFile("--admin-password-file", admin_password_file_);
  } else if (const char* password = std::getenv("FAXBRIDGE_HYLAFAX_ADMIN_PASSWORD")) {
    admin = password;
  }
  if (!admin)
    throw UsageError(
        "--hylafax: an administrator password from --admin-password-file or "
        "FAXBRIDGE_HYLAFAX_ADMIN_PASSWORD is required");
  hylafax::Client client = Connect(connection_);
  client.Admin(*admin);
  client.Answer(modem_);
  client.Quit();
  std::printf("%s: answering\n", modem_.c_str());
  return kExitDone;
}

}  // namespace faxbridge_cli
