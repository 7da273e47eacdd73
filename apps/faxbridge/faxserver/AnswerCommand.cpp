/*
 * Lets a modem of a HylaFAX server take a call, as a variant of the receive subcommand. The
 * constructor binds the options to members, so the object has to stay in place until parsing is
 * over and Run reads them. Run settles the server, modem and administrator password before it
 * opens a connection, so a usage error costs no login.
 */
#include "AnswerCommand.h"

#include <cstdio>
#include <cstdlib>

#include <hylafax/Client.h>

#include "Commands.h"
#include "HylafaxSend.h"
#include "ServerSettings.h"
#include "UsageError.h"

namespace faxbridge_cli {

AnswerCommand::AnswerCommand(CLI::App& receive) : receive_(&receive) {
  // Taking zero or one value lets --hylafax stand alone; Run therefore tests whether the option
  // was given, not whether connection_.server has text.
  server_ = receive
                .add_option("--hylafax", connection_.server,
                            "Have a modem of this HylaFAX server answer instead (port 4559 unless "
                            "given; given alone: FAXSERVER, else the settings file's hylafax)")
                ->type_name("[HOST[:PORT]]")
                ->expected(0, 1);
  receive.add_option("--user", connection_.user, "With --hylafax: the user to log in as")
      ->type_name("NAME");
  receive
      .add_option("--password-file", connection_.passwordFile,
                  "With --hylafax: the password (else FAXBRIDGE_HYLAFAX_PASSWORD)")
      ->type_name("FILE");
  receive.add_option("--modem", modem_, "With --hylafax: the modem")->type_name("NAME");
  receive
      .add_option("--admin-password-file", admin_password_file_,
                  "With --hylafax: the administrator's password (else "
                  "FAXBRIDGE_HYLAFAX_ADMIN_PASSWORD)")
      ->type_name("FILE");
  receive.add_flag("-v,--verbose", connection_.verbose,
                   "With --hylafax: show the exchange with the server on standard error "
                   "(passwords as ****)");
}

std::optional<int> AnswerCommand::Run() {
  if (!*receive_ || !*server_) return std::nullopt;
  FillServerDefaults("--hylafax", connection_.server, connection_.user);
  if (modem_.empty()) throw UsageError("--hylafax: --modem NAME is required");
  std::optional<std::string> admin;
  if (!admin_password_file_.empty()) {
    // The file wins over the environment variable, which is looked up only when no file was named.
    admin = ReadSecretFile("--admin-password-file", admin_password_file_);
  } else if (const char* password = std::getenv("FAXBRIDGE_HYLAFAX_ADMIN_PASSWORD")) {
    admin = password;
  }
  if (!admin)
    throw UsageError(
        "--hylafax: an administrator password from --admin-password-file or "
        "FAXBRIDGE_HYLAFAX_ADMIN_PASSWORD is required");
  hylafax::Client client = Connect(connection_);
  // The administrator login has to come before Answer, which the server grants only with that
  // right.
  client.Admin(*admin);
  client.Answer(modem_);
  client.Quit();
  std::printf("%s: answering\n", modem_.c_str());
  return kExitDone;
}

}  // namespace faxbridge_cli
