// A host's own test against the in-process winfaxsim: sends one job and checks that it was
// handed over whole, with no box shown.
#include <cstdio>
#include <filesystem>
#include <sstream>

#include <faxbridge/OvWinFax.h>
#include <vcl/headless/Dialogs.h>
#include <winfaxsim/InProcessWinFax.h>

int main() {
  const std::filesystem::path outbox =
      std::filesystem::temp_directory_path() / "faxbridge-consumer-outbox";
  std::filesystem::remove_all(outbox);
  std::ostringstream transcript;
  winfaxsim::InProcessWinFax winfax(transcript, outbox);
  vcl::SetDdeTransport(&vcl::DdeBroker().Transport());
  vcl::TRecordingDialogService boxes;
  vcl::TDialogServiceScope boxesScope(boxes);

  bool ok = false;
  {
    faxbridge::TovWinFax fax(nullptr);
    fax.SetFaxNo("555-01-23");
    fax.SetCoverPage("cover.cvp");
    fax.CoverPageText()->Add("Hello");
    ok = !fax.SendFax();  // SendFax returns true when a step failed
  }
  vcl::SetDdeTransport(nullptr);
  ok = ok && boxes.Entries().empty() && winfax.Core().JobsHandedOver() == 1 &&
       std::filesystem::exists(outbox / "job-0001.json");
  std::printf("%s", transcript.str().c_str());
  std::filesystem::remove_all(outbox);
  return ok ? 0 : 1;
}
