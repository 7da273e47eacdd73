// serve's log file when it cannot be written (a full device, a file that may not grow): standard
// error gets every line and says once, with the cause, that the file misses lines, and again when
// it can be written; the file keeps whole lines only.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "EventLog.h"
#include "Files.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

struct LogFailure {
  const char* what;
  std::string file;  // empty: a file in the test's folder
  long sizeLimit;    // bytes the file may grow to, lifted before the last line; 0: no limit
  const char* cause;
  bool recovers;  // the last line reaches the file
};

std::ostream& operator<<(std::ostream& out, const LogFailure& c) { return out << c.what; }

class EventLogFailure : public ::testing::TestWithParam<LogFailure> {};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_P(EventLogFailure, IsReportedOnceWithItsCauseAndLosesNoLineOnStandardError) {
  const LogFailure& c = GetParam();
  testing_support::ScratchFolder folder("eventlog");
  const std::string file = c.file.empty() ? (folder.Path() / "serve.log").string() : c.file;
  constexpr int kLines = 8;
  // In a process of its own: the size limit and standard error are the process's. Standard
  // error is a pipe, which no size limit applies to.
  testing_support::Child child = testing_support::Child::WithoutTerminal([&] {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit original = limit;
    if (c.sizeLimit > 0) {
      limit.rlim_cur = static_cast<rlim_t>(c.sizeLimit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    faxbridge_cli::EventLog log("faxbridge serve");
    log.OpenFile(file);
    for (int i = 1; i < kLines; ++i) log.Write("event number " + std::to_string(i));
    setrlimit(RLIMIT_FSIZE, &original);
    log.Write("event number " + std::to_string(kLines));
    return std::string(log.Failed() ? "missed lines" : "missed none");
  });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Result(), "missed lines");
  const std::string& seen = child.Output();

  for (int i = 1; i <= kLines; ++i)
    EXPECT_EQ(Count(seen, "event number " + std::to_string(i) + "\n"), 1u) << i << "\n" << seen;
  EXPECT_EQ(Count(seen, "faxbridge serve: cannot write to the log " + file + " (" + c.cause +
                            "): this line and those after it"),
            1u)
      << seen;
  EXPECT_EQ(Count(seen, "faxbridge serve: the log " + file + " can be written again"),
            c.recovers ? 1u : 0u)
      << seen;
  if (c.file.empty()) {
    // Whole lines only, the first ones, and the last once the file could grow again.
    const auto lines = testing_support::ReadFileLines(file);
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      EXPECT_TRUE(lines[i].ends_with("faxbridge serve: event number " + std::to_string(i + 1)))
          << lines[i];
    for (const std::string& line : lines) EXPECT_EQ(Count(line, " faxbridge serve: "), 1u) << line;
    EXPECT_TRUE(lines.back().ends_with("event number " + std::to_string(kLines))) << lines.back();
    EXPECT_LT(lines.size(), static_cast<std::size_t>(kLines));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EventLogFailure,
                         ::testing::Values(LogFailure{"a file that may not grow", "", 200,
                                                      "File too large", true},
                                           LogFailure{"a full device", "/dev/full", 0,
                                                      "No space left on device", false}),
                         [](const auto& param) {
                           return std::string(param.param.sizeLimit ? "SizeLimit" : "FullDevice");
                         });

TEST(EventLog, AFileThatCannotBeOpenedIsNamedWithTheCause) {
  testing_support::ScratchFolder folder("eventlog");
  faxbridge_cli::EventLog log("faxbridge serve");
  const std::string file = (folder.Path() / "missing" / "serve.log").string();
  try {
    log.OpenFile(file);
    ADD_FAILURE() << "opened " << file;
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "--log: cannot open " + file + " to append to it: No such file or directory");
  }
}

}  // namespace
