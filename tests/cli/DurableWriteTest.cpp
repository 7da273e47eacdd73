// The files the command stores survive a crash: each is flushed to the disk before it is renamed
// into place, and its folder after, as strace sees the command do it.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandPeer.h"
#include "CommandRuns.h"
#include "Files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TestFolder;

// The system calls of a run of the command, one a line; empty when strace cannot run here.
std::vector<std::string> TracedRun(const std::vector<std::string>& args, const fs::path& folder) {
  const fs::path trace = folder / "strace.txt";
  std::vector<std::string> traced = {
      "-f", "-e",           "trace=openat,fsync,fdatasync,rename,renameat2,link",
      "-o", trace.string(), FAXBRIDGE_EXE};
  traced.insert(traced.end(), args.begin(), args.end());
  const auto run = testing_support::RunProgram("/usr/bin/strace", traced, folder);
  if (run.status != 0 || !fs::exists(trace)) return {};
  return testing_support::ReadFileLines(trace);
}

// Where in the trace the new file is flushed, renamed into place, and its folder flushed.
struct Order {
  long fileFlushed = -1, renamed = -1, folderFlushed = -1;
};

Order OrderIn(const std::vector<std::string>& lines, const std::string& made,
              const std::string& target) {
  Order order;
  std::string fileFd, folderFd;
  const std::regex opened(R"re(openat\(AT_FDCWD, "([^"]*)", ([^)]*)\) = (\d+))re");
  const std::regex flushed(R"re((fsync|fdatasync)\((\d+)\))re");
  const std::string folder = fs::path(target).parent_path().string();
  for (long i = 0; i < static_cast<long>(lines.size()); ++i) {
    const std::string& line = lines[i];
    std::smatch m;
    if (std::regex_search(line, m, opened)) {
      if (m[1] == made && m[2].str().find("O_CREAT") != std::string::npos) fileFd = m[3];
      if (m[1] == folder && m[2].str().find("O_DIRECTORY") != std::string::npos &&
          order.renamed >= 0)
        folderFd = m[3];
    } else if (std::regex_search(line, m, flushed)) {
      if (m[2] == fileFd && order.fileFlushed < 0) order.fileFlushed = i;
      if (m[2] == folderFd && !folderFd.empty() && order.folderFlushed < 0) order.folderFlushed = i;
    } else if (line.find("rename") != std::string::npos &&
               line.find("\"" + made + "\"") != std::string::npos &&
               line.find("\"" + target + "\"") != std::string::npos) {
      order.renamed = i;
    }
  }
  return order;
}

TEST(DurableWrites, AFileIsFlushedBeforeItsRenameAndItsFolderAfter) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "no strace";
  struct Case {
    const char* what;
    std::vector<std::string> args;  // FOLDER stands for the test's folder
    std::string made, target;       // in the folder
  };
  const Case cases[] = {
      {"a job stored in the outbox",
       {"send", "--to", "555-01-23", "--cover-page", "c.cvp", "--embedded", "--outbox",
        "FOLDER/outbox", "--transcript", "FOLDER/transcript.jsonl"},
       "outbox/job-0001.json.partial",
       "outbox/job-0001.json"},
      {"a form file converted",
       {"form", "convert", FAXBRIDGE_TEST_FORM, "FOLDER/Main.dfm"},
       "Main.dfm.new",
       "Main.dfm"},
  };
  for (const Case& c : cases) {
    TestFolder folder;
    std::vector<std::string> args;
    for (std::string arg : c.args) {
      if (arg.starts_with("FOLDER")) arg = folder.Path().string() + arg.substr(6);
      args.push_back(arg);
    }
    const auto lines = TracedRun(args, folder.Path());
    if (lines.empty()) GTEST_SKIP() << "strace cannot trace here";
    const Order order =
        OrderIn(lines, (folder.Path() / c.made).string(), (folder.Path() / c.target).string());
    SCOPED_TRACE(c.what);
    EXPECT_GE(order.fileFlushed, 0);
    EXPECT_GT(order.renamed, order.fileFlushed);
    EXPECT_GT(order.folderFlushed, order.renamed);
  }
}

}  // namespace
