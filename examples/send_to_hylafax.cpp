// Queues a job of two recipients with TovWinFax and delivers what SendFax hands over to a HylaFAX
// server through the library: the in-process stand-in for WinFax takes the job, and a
// delivery::ServerOutlet hands it to the server instead of the stand-in's outbox (one server job
// per recipient, the cover page before the attachment). Prints each fax number and its job id.
// Usage: send_to_hylafax HOST[:PORT] [USER]
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <delivery/ServerOutlet.h>
#include <faxbridge/OvWinFax.h>
#include <winfaxsim/InProcessWinFax.h>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: send_to_hylafax HOST[:PORT] [USER]\n";
    return 2;
  }
  hylafax::ServerAddress server;
  try {
    server = hylafax::ServerAddress::Parse(argv[1]);
  } catch (const std::invalid_argument& e) {
    std::cerr << "send_to_hylafax: " << e.what() << "\n";
    return 2;
  }
  const std::string user = argc > 2 ? argv[2] : "faxbridge-example";

  // The attachment: a page of PostScript, uploaded once for both recipients.
  const auto folder = std::filesystem::temp_directory_path() / "faxbridge-example-hylafax";
  std::filesystem::create_directories(folder);
  const auto attachment = folder / "figures.ps";
  {
    std::ofstream out(attachment, std::ios::binary);
    out << "%!PS-Adobe-3.0\n/Helvetica findfont 24 scalefont setfont\n"
           "72 700 moveto (Quarterly figures) show showpage\n";
    if (!out.flush()) {
      std::cerr << "send_to_hylafax: cannot write " << attachment.string() << "\n";
      return 1;
    }
  }

  // The stand-in answers the in-process broker; the outlet takes the jobs it is handed.
  std::ostringstream transcript;
  winfaxsim::InProcessWinFax winfax(transcript, folder / "outbox");
  vcl::SetDdeTransport(&vcl::DdeBroker().Transport());
  delivery::ServerOutlet outlet(server, hylafax::Login{user, std::nullopt});
  winfax.Core().SetJobHandler(outlet.Handler());

  faxbridge::TovWinFax fax(nullptr);
  fax.SetFaxNo("555-01-23");
  fax.SetAttention("Sales Desk");
  fax.SetCompany("Example Trading");
  fax.AddRecipient();
  fax.SetFaxNo("555-04-56");
  fax.SetAttention("Accounts");
  fax.AddRecipient();
  fax.SetSubject("Quarterly figures");
  fax.SetCoverPage("cover.cvp");
  fax.CoverPageText()->Add("Figures attached.");
  fax.SetAttachment(attachment.string());

  const bool failed = fax.SendFax();  // true when a step failed (its box was shown)
  vcl::SetDdeTransport(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  if (failed || outlet.Outcomes().empty()) {
    std::cerr << "send_to_hylafax: the job was not handed over\n" << transcript.str();
    return 1;
  }
  for (const auto& outcome : outlet.Outcomes()) {
    for (const auto& job : outcome.Jobs)
      std::cout << job.FaxNumber << ": job " << job.JobId << "\n";
    if (!outcome.Error.empty()) {
      std::cerr << "send_to_hylafax: " << outcome.Error << "\n";
      return 1;
    }
  }
  return 0;
}
