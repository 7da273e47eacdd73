// Queues the recipients of a small sample job, prints the queued records, sends the job to
// the in-process winfaxsim and prints what winfaxsim saw.
//
// With --external the job goes over the platform's DDE instead (on Windows: DDEML, to WinFax
// or to a winfaxsim.exe started by hand), and no in-process winfaxsim is made.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <faxbridge/OvWinFax.h>
#include <winfaxsim/InProcessWinFax.h>

namespace {
void Print(const faxbridge::TovWinFax& fax) {
  const vcl::TStrings& queue = fax.Recipients();
  for (int i = 0; i < queue.Count(); ++i) std::printf("%s\n", queue.Strings(i).c_str());
}
}  // namespace

int main(int argc, char** argv) {
  using faxbridge::TfxMode;
  using faxbridge::TovWinFax;

  const std::filesystem::path outbox = std::filesystem::temp_directory_path() / "faxbridge-outbox";
  const bool external = argc > 1 && std::string(argv[1]) == "--external";
  std::ostringstream transcript;
  std::unique_ptr<winfaxsim::InProcessWinFax> winfax;
  if (!external) {
    winfax = std::make_unique<winfaxsim::InProcessWinFax>(transcript, outbox);
    vcl::SetDdeTransport(&vcl::DdeBroker().Transport());
  }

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

  TovWinFax plain(nullptr);
  plain.SetFaxNo("555-01-23");
  ok = plain.AddRecipient() && ok;

  std::printf("Queued:\n");
  Print(fax);
  Print(plain);

  fax.SetCoverPage("cover.cvp");
  fax.CoverPageText()->Add("Quarterly figures attached.");
  ok = !fax.SendFax() && ok;  // SendFax returns true when a step failed

  if (!external) {
    std::printf("\nTranscript of winfaxsim:\n%s", transcript.str().c_str());
    std::printf("\nOutbox: %s\n", outbox.string().c_str());
  }
  return ok ? 0 : 1;
}
