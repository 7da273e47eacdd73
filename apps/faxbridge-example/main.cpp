// Queues the recipients of a small sample job and prints the queued records.
#include <cstdio>

#include <faxbridge/OvWinFax.h>

namespace {
void Print(const faxbridge::TovWinFax& fax) {
  const vcl::TStrings& queue = fax.Recipients();
  for (int i = 0; i < queue.Count(); ++i) std::printf("%s\n", queue.Strings(i).c_str());
}
}  // namespace

int main() {
  using faxbridge::TfxMode;
  using faxbridge::TovWinFax;

  TovWinFax fax(nullptr);
  fax.SetFaxNo("555-01-23");
  fax.SetTimeToSend("18:30");
  fax.SetAttention("Sales Desk");
  fax.SetCompany("Example Trading");
  fax.SetSubject("Quarterly figures");
  fax.SetBillingCode("DEPT-7");
  bool ok = fax.AddRecipient();
  fax.SetFaxNo("555-04-56");
  fax.SetMode(TfxMode::BFT);
  ok = fax.AddRecipient() && ok;
  Print(fax);

  TovWinFax plain(nullptr);
  plain.SetFaxNo("555-01-23");
  ok = plain.AddRecipient() && ok;
  Print(plain);
  return ok ? 0 : 1;
}
