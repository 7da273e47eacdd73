// A host built without CMake: `c++ -std=c++20 pkg_config_host.cpp $(pkg-config --cflags --libs
// faxbridge)`. Queues one recipient and prints the library's version from <faxbridge/Version.h>.
#include <cstdio>
#include <cstring>

#include <faxbridge/OvWinFax.h>
#include <faxbridge/Version.h>

static_assert(FAXBRIDGE_VERSION_MAJOR >= 1 && FAXBRIDGE_VERSION_MINOR >= 0 &&
              FAXBRIDGE_VERSION_PATCH >= 0);

int main() {
  faxbridge::TovWinFax fax(nullptr);
  fax.SetFaxNo("555-01-23");
  fax.SetTimeToSend("18:30");
  fax.SetDateToSend("12/24/26");
  if (!fax.AddRecipient() || fax.RecipientCount() != 1 ||
      std::strcmp(fax.Recipients().Strings(0).c_str(),
                  "recipient(\"555-01-23\",\"18:30\",\"12/24/26\",,,,,,\"Fax\")") != 0) {
    std::fprintf(stderr, "unexpected queue: %s\n", fax.Recipients().Strings(0).c_str());
    return 1;
  }
  std::printf("%s\n", FAXBRIDGE_VERSION_STRING);
  return 0;
}
