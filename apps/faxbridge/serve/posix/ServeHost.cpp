/*
 * Off Windows, serving only prints the reason to stderr and returns the usage status; the setup is
 * not read.
 */
#include <cstdio>

#include "Commands.h"
#include "ServeSetup.h"

namespace faxbridge_cli {

int Serve(const ServeSetup&) {
  std::fprintf(stderr,
               "faxbridge serve: needs Windows' DDE (DDEML), which programs written for WinFax "
               "speak; there is none here\n");
  return kExitUsage;
}

}  // namespace faxbridge_cli
