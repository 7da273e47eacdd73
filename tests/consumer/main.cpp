// Queues one recipient and prints its record.
#include <cstdio>

#include <faxbridge/OvWinFax.h>

int main() {
  faxbridge::TovWinFax fax(nullptr);
  fax.SetFaxNo("555-01-23");
  if (!fax.AddRecipient()) return 1;
  const bool ok = fax.Recipients().Strings(0) == "recipient(\"555-01-23\",,,,,,,,\"Fax\")";
  std::printf("%s\n", fax.Recipients().Strings(0).c_str());
  return ok ? 0 : 1;
}
