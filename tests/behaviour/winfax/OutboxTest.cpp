// The outbox's job files: a job larger than the pieces it is written in comes out byte for byte
// as its JSON, and a write that fails part way is an error that leaves nothing behind.
#include <winfax/Outbox.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "Files.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// A job of `records` recipients, its JSON several pieces long from about 400 records, with
// texts that need escaping and a cover text after them.
winfax::FaxJob LargeJob(int records) {
  winfax::FaxJob job;
  for (int i = 0; i < records; ++i) {
    const std::string number = "555-" + std::to_string(10000 + i);
    const std::string text = "recipient(\"" + number +
                             "\",\"18:30\",\"12/26/26\",\"M\xFCller \\ Desk\",\"Example\","
                             "\"Quarterly figures\",,\"DEPT-7\",\"Fax\")";
    auto command = winfax::ParseCommand(text);
    EXPECT_TRUE(command) << text;
    if (command) job.Apply(text, std::move(*command));
  }
  for (const char* text :
       {"resolution(\"HIGH\")", "setcoverpage(\"cover.cvp\")",
        "fillcoverpage(\"Dear all,\r\nthe figures.\r\n\")", "showsendscreen(\"0\")"}) {
    auto command = winfax::ParseCommand(text);
    EXPECT_TRUE(command) << text;
    if (command) job.Apply(text, std::move(*command));
  }
  return job;
}

// Large texts compared without printing them whole: where they first differ.
testing::AssertionResult SameBytes(const std::string& written, const std::string& expected) {
  if (written == expected) return testing::AssertionSuccess();
  const auto at = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
  return testing::AssertionFailure()
         << written.size() << " bytes written for " << expected.size()
         << ", the first difference at byte " << (at.first - written.begin());
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(WinFaxOutbox, WritesAJobOfManyPiecesAsItsJson) {
  for (const int records : {0, 1, 400, 3000}) {
    SCOPED_TRACE(records);
    testing_support::ScratchFolder folder("outbox-pieces");
    const winfax::FaxJob job = LargeJob(records);
    winfax::Outbox outbox(folder.Path() / "outbox");
    const std::string name = outbox.Write(job);
    EXPECT_EQ(name, "job-0001.json");
    const std::string written = testing_support::ReadFileBytes(folder.Path() / "outbox" / name);
    EXPECT_TRUE(SameBytes(written, job.ToJson()));
    if (records == 3000) {
      EXPECT_GT(written.size(), 10 * winfax::FaxJob::kJsonPiece);
    }
    EXPECT_EQ(FilesIn(folder.Path() / "outbox"), std::vector<std::string>{name});
  }
}

#ifndef _WIN32
// The file may not grow past a limit: the write fails in a later piece with the system's reason.
TEST(WinFaxOutbox, AWriteThatFailsPartWayIsAnErrorAndLeavesNothing) {
  testing_support::ScratchFolder folder("outbox-limit");
  const winfax::FaxJob job = LargeJob(3000);
  winfax::Outbox outbox(folder.Path() / "outbox");
  const fs::path partial = folder.Path() / "outbox" / "job-0001.json.partial";

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Past the limit a write fails with EFBIG instead of the signal ending the tests.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  limited.rlim_cur = 3 * winfax::FaxJob::kJsonPiece + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string message;
  try {
    outbox.Write(job);
  } catch (const winfax::OutboxError& error) {
    message = error.what();
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);

  EXPECT_EQ(message, "cannot write " + partial.string() + ": File too large");
  EXPECT_TRUE(FilesIn(folder.Path() / "outbox").empty());
  // The next job is written whole.
  EXPECT_TRUE(SameBytes(
      testing_support::ReadFileBytes(folder.Path() / "outbox" / outbox.Write(job)), job.ToJson()));
}
#endif

}  // namespace
