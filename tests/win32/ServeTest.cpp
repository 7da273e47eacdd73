// faxbridge.exe serve end to end: a host's TovWinFax over real DDEML to the command, which keeps
// the job in its outbox and delivers it to the private HylaFAX server, read back from its spool.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>
#include <winfaxsim/StoredJob.h>

#include "Files.h"
#include "HylafaxServer.h"
#include "SampleJobs.h"
#include "ScratchFolder.h"
#include "ServeProcess.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ServeProcess;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.flush()) << path;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ServeToHylafax : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = testing_support::FindHylafaxServer(false);
    if (!server_) GTEST_SKIP() << "no HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
  }

  std::vector<std::string> ToServer(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"--hylafax", server_->Address.ToString(), "--user", "tester"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::unique_ptr<ServeProcess> Serve(const std::vector<std::string>& args) {
    return std::make_unique<ServeProcess>(
        outbox_, log_, args, folder_.Path() / ("serve-" + std::to_string(++runs_) + ".err"));
  }

  // The outbox's job files, by name.
  std::vector<std::string> JobFiles() const {
    std::vector<std::string> jobs;
    for (const std::string& name : testing_support::FileNamesIn(outbox_))
      if (name.starts_with("job-") && name.ends_with(".json")) jobs.push_back(name);
    return jobs;
  }
  // The job file once its state is `state`; nullopt when it did not come to it in time.
  std::optional<winfaxsim::StoredJob> Awaited(const std::string& job, const std::string& state,
                                              std::chrono::seconds within) const {
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
      try {
        winfaxsim::StoredJob stored = winfaxsim::ReadStoredJob(outbox_ / job);
        if (stored.Delivery.State == state) return stored;
      } catch (const std::exception&) {
        // not there yet
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
  }
  // The documents of a server job file, in order, as file paths in the spool.
  std::vector<fs::path> Documents(const std::map<std::string, std::string>& job) const {
    std::vector<fs::path> docs;
    for (const char* key : {"postscript", "pdf", "tiff"}) {
      if (!job.contains(key)) continue;
      std::string lines = job.at(key);
      for (std::size_t at = 0; at <= lines.size();) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        const std::string line = lines.substr(at, end - at);
        docs.push_back(server_->Spool / line.substr(line.rfind("::") + 2));
        at = end + 1;
      }
    }
    return docs;
  }

  std::optional<testing_support::HylafaxServer> server_;
  testing_support::ScratchFolder folder_{"serve"};
  fs::path outbox_ = folder_.Path() / "outbox";
  fs::path log_ = folder_.Path() / "serve.log";
  int runs_ = 0;
};

TEST_F(ServeToHylafax, TheWorkedExampleArrivesWithItsFieldsCoverPageFirst) {
  auto serve = Serve(ToServer());
  ASSERT_TRUE(serve->Serving()) << serve->Err();
  const fs::path letter = folder_.Path() / "letter.ps";
  WriteFile(letter,
            "%!PS-Adobe-3.0\n/Courier 12 selectfont 72 720 moveto "
            "(ATTACHMENT OF THE WORKED EXAMPLE) show showpage\n");
  {
    faxbridge::TovWinFax fax(nullptr);
    testing_support::QueueWorkedExample(fax);
    fax.SetAttachment(letter.string());
    fax.SetCoverPage("C:\\Faxes\\cover.cvp");
    fax.CoverPageText()->Add("Quarterly figures attached.");
    fax.SetHighResolution(true);
    EXPECT_FALSE(fax.SendFax());
  }
  ASSERT_EQ(JobFiles().size(), 1u);
  const auto stored = Awaited(JobFiles()[0], "delivered", std::chrono::seconds(60));
  ASSERT_TRUE(stored) << serve->Log();
  ASSERT_EQ(stored->Delivery.JobIds.size(), 2u);
  const auto first = server_->JobFile(stored->Delivery.JobIds[0]);
  const auto second = server_->JobFile(stored->Delivery.JobIds[1]);
  const struct {
    const char* key;
    std::string first, second;
  } fields[] = {
      {"number", "555-01-23", "555-04-56"}, {"receiver", "Sales Desk", ""},
      {"company", "Example Trading", ""},   {"regarding", "Quarterly figures", "Quarterly figures"},
      {"jobtag", "DEPT-7", "DEPT-7"},       {"resolution", "196", "196"},
      {"owner", "tester", "tester"},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(first.contains(f.key) ? first.at(f.key) : "(none)", f.first) << f.key;
    EXPECT_EQ(second.contains(f.key) ? second.at(f.key) : "(none)", f.second) << f.key;
  }
  EXPECT_FALSE(first.contains("tts") ? first.at("tts").empty() : true) << "a time to send";
  // The cover page with its fill text first, then the attachment as the host gave it.
  const auto docs = Documents(first);
  ASSERT_EQ(docs.size(), 2u);
  const std::string cover = testing_support::ReadFileBytes(docs[0]);
  EXPECT_TRUE(Holds(cover, "Sales Desk")) << cover.substr(0, 400);
  EXPECT_TRUE(Holds(cover, "Quarterly figures attached."));
  EXPECT_TRUE(Holds(testing_support::ReadFileBytes(docs[1]), "ATTACHMENT OF THE WORKED EXAMPLE"));

  EXPECT_EQ(serve->Stop(), 0) << serve->Err();
  const std::string log = serve->Log();
  for (const std::string& part :
       {std::string("serving FAXMNG32 (TRANSMIT, CONTROL)"),
        JobFiles()[0] + ": taken, 2 recipients",
        JobFiles()[0] + ": delivered, server jobs " + stored->Delivery.JobIds[0] + ", " +
            stored->Delivery.JobIds[1],
        std::string("stopped")})
    EXPECT_TRUE(Holds(log, part)) << part << "\nin:\n" << log;
  // Standard error says the same.
  EXPECT_TRUE(Holds(serve->Err(), ": taken, 2 recipients")) << serve->Err();
}

}  // namespace
