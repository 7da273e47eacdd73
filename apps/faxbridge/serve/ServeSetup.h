// What serve serves with, once the command line and the settings file have had their say, and
// the platform's host that serves with it (win32/ServeHost.cpp, posix/ServeHost.cpp).
#pragma once

#include <string>

#include <hylafax/Client.h>

namespace faxbridge_cli {

struct ServeSetup {
  std::string outbox;
  std::string logFile;  // empty: standard error only
  bool forwarding = false;
  hylafax::ServerAddress address;  // the fax server, when forwarding
  hylafax::Login login;
  std::string answerModem;  // empty: ReceiveFaxNow is refused
  std::string adminPassword;
  bool console = false;   // no window nor notification-area icon, as scripts run it
  bool eventLog = false;  // failures also in the system's event log
};

// Serves the outbox until asked to stop; the exit status (Commands.h).
int Serve(const ServeSetup& setup);

}  // namespace faxbridge_cli
