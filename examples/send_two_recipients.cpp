// Queues two recipients and sends them, to the embedded stand-in for WinFax (winfaxsim in
// process, over the in-process DDE broker): what a host's send button does, and what WinFax is
// handed (the job winfaxsim writes into its outbox). Usage: send_two_recipients [OUTBOX]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <faxbridge/OvWinFax.h>
#include <winfaxsim/InProcessWinFax.h>

int main(int argc, char** argv) {
  const std::filesystem::path outbox =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::temp_directory_path() / "faxbridge-example-outbox";
  std::error_code error;
  std::filesystem::remove_all(outbox, error);

  // WinFax's stand-in answers the in-process broker; on Windows with WinFax running, leave the
  // transport as it is (DDEML).
  std::ostringstream transcript;
  winfaxsim::InProcessWinFax winfax(transcript, outbox);
  vcl::SetDdeTransport(&vcl::DdeBroker().Transport());

  faxbridge::TovWinFax fax(nullptr);
  fax.SetFaxNo("555-01-23");
  fax.SetAttention("Sales Desk");
  fax.SetCompany("Example Trading");
  fax.SetTimeToSend("18:30");
  fax.SetDateToSend("12/24/26");
  fax.AddRecipient();  // the first record; the properties stay set
  fax.SetFaxNo("555-04-56");
  fax.SetAttention("Accounts");
  fax.AddRecipient();
  fax.SetSubject("Quarterly figures");
  fax.SetCoverPage("cover.cvp");
  fax.CoverPageText()->Add("Figures attached.");

  const bool failed = fax.SendFax();  // true when a step failed (its box was shown)
  vcl::SetDdeTransport(nullptr);
  if (failed || winfax.Core().JobsHandedOver() != 1) {
    std::cerr << "send_two_recipients: the job was not handed over\n" << transcript.str();
    return 1;
  }
  {
    std::ifstream job(outbox / "job-0001.json");
    std::cout << "WinFax was handed:\n" << job.rdbuf() << "\n";
  }
  std::filesystem::remove_all(outbox, error);
  return 0;
}
