// What serve keeps of a job's documents when it takes the job, and the jobs it refuses to take.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <winfax/Command.h>

#include "Files.h"
#include "JobDocuments.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

winfax::FaxJob JobOf(const std::vector<std::string>& texts) {
  winfax::FaxJob job;
  for (const std::string& text : texts) {
    auto command = winfax::ParseCommand(text);
    EXPECT_TRUE(command.has_value()) << text;
    if (command) job.Apply(text, std::move(*command));
  }
  return job;
}

const char* const kRecord = "recipient(\"555-01-23\",,,,,,,,\"Fax\")";
// 2026-06-15 12:00 UTC: today for a time without a date.
constexpr std::time_t kToday = 1781524800;
const char* const kTail[] = {"resolution(\"LOW\")", "showsendscreen(\"0\")"};

TEST(JobDocuments, TheAttachmentIsCopiedIntoTheOutboxAndTheJobNamesTheCopy) {
  testing_support::ScratchFolder folder("job-documents");
  const fs::path outbox = folder.Path() / "outbox";
  const fs::path attachment = folder.Path() / "figures.ps";
  std::ofstream(attachment, std::ios::binary) << "%!PS\nshowpage\n";
  winfax::FaxJob job =
      JobOf({kRecord, "attach(\"" + attachment.string() + "\")", kTail[0], kTail[1]});
  ASSERT_EQ(faxbridge_cli::KeepJobDocuments(job, outbox, kToday), "");
  ASSERT_TRUE(job.attachment.has_value());
  const fs::path copy = *job.attachment;
  EXPECT_TRUE(fs::equivalent(copy.parent_path(), outbox / "documents")) << copy;
  EXPECT_EQ(copy.filename().string(), "1-figures.ps");
  EXPECT_TRUE(copy.is_absolute()) << copy;
  // What the host does to its file afterwards changes nothing of what is delivered.
  std::ofstream(attachment, std::ios::binary) << "changed";
  EXPECT_EQ(testing_support::ReadFileBytes(copy), "%!PS\nshowpage\n");
  // The stored job is read back from its commands: they name the copy.
  EXPECT_EQ(job.commands.at(1), "attach(\"" + copy.string() + "\")");
  EXPECT_EQ(JobOf(job.commands).attachment, copy.string());

  // A second job of the same file gets a copy of its own; a copy of a job not stored goes.
  winfax::FaxJob second =
      JobOf({kRecord, "attach(\"" + attachment.string() + "\")", kTail[0], kTail[1]});
  ASSERT_EQ(faxbridge_cli::KeepJobDocuments(second, outbox, kToday), "");
  EXPECT_EQ(fs::path(*second.attachment).filename().string(), "2-figures.ps");
  faxbridge_cli::DropJobDocuments(second, outbox);
  EXPECT_FALSE(fs::exists(*second.attachment));
  EXPECT_TRUE(fs::exists(copy));
  // ... but never a file outside the documents folder.
  faxbridge_cli::DropJobDocuments(JobOf({"attach(\"" + attachment.string() + "\")"}), outbox);
  EXPECT_TRUE(fs::exists(attachment));
}

TEST(JobDocuments, AJobThatCouldNeverBeDeliveredOrKeptIsRefusedWithItsReasonAndLeavesNothing) {
  testing_support::ScratchFolder folder("job-documents-refused");
  const fs::path attachment = folder.Path() / "figures.ps";
  std::ofstream(attachment, std::ios::binary) << "%!PS\nshowpage\n";
  const std::string attach = "attach(\"" + attachment.string() + "\")";
  const fs::path blocked = folder.Path() / "blocked";
  fs::create_directories(blocked);
  std::ofstream(blocked / "documents") << "a file where the documents folder goes";
  const fs::path letter = folder.Path() / "letter.txt";
  std::ofstream(letter, std::ios::binary) << "Caf\xC3\xA9,\r\nDear \xC5\x81ukasz\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> commands;
    fs::path outbox;
    std::string reason;
  };
  const Case cases[] = {
      {"a missing attachment",
       {kRecord, "attach(\"" + (folder.Path() / "no-such.ps").string() + "\")"},
       folder.Path() / "outbox",
       "could never be delivered: the attachment"},
      {"an attachment that is a folder",
       {kRecord, "attach(\"" + folder.Path().string() + "\")"},
       folder.Path() / "outbox",
       "could never be delivered: the attachment"},
      {"a text holding a character the page cannot show",
       {kRecord, "attach(\"" + letter.string() + "\")"},
       folder.Path() / "outbox",
       "could never be delivered: the attachment " + letter.string() + ":2:6: U+0141"},
      {"a date that does not parse",
       {"recipient(\"555\",\"10:00\",\"13/45/2026\",,,,,,\"Fax\")", attach},
       folder.Path() / "outbox",
       "could never be delivered: recipient 1 (555)"},
      {"no place for the copy",
       {kRecord, attach},
       blocked,
       "the outbox cannot keep the attachment"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> commands = c.commands;
    commands.insert(commands.end(), std::begin(kTail), std::end(kTail));
    winfax::FaxJob job = JobOf(commands);
    const std::string reason = faxbridge_cli::KeepJobDocuments(job, c.outbox, kToday);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    EXPECT_FALSE(fs::exists(folder.Path() / "outbox" / "documents") &&
                 !fs::is_empty(folder.Path() / "outbox" / "documents"))
        << c.what;
  }
  // A job with neither attachment nor cover page may yet turn cover page only: left to the
  // delivery.
  winfax::FaxJob bare = JobOf({kRecord, kTail[0], kTail[1]});
  EXPECT_EQ(faxbridge_cli::KeepJobDocuments(bare, folder.Path() / "outbox", kToday), "");
}

}  // namespace
