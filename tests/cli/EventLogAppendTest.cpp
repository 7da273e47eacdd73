// serve's log file on every platform: a serve started again adds to what the last one wrote.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "EventLog.h"
#include "Files.h"
#include "ScratchFolder.h"

namespace {

TEST(EventLog, AFileThereAlreadyIsAppendedToAndKeepsItsLines) {
  testing_support::ScratchFolder folder("eventlog-append");
  const auto file = folder.Path() / "serve.log";
  // The temporary stream closes at the end of this statement, so the line is in the file before
  // the log opens it; binary keeps its LF a single byte on Windows too.
  std::ofstream(file, std::ios::binary) << "the last serve's line\n";
  for (const char* line : {"first of this serve", "second of this serve"}) {
    // A new log each pass stands for a restart: the second opens a file that already holds the
    // first's line.
    faxbridge_cli::EventLog log("faxbridge serve");
    log.OpenFile(file.string());
    log.Write(line);
    EXPECT_FALSE(log.Failed());
  }
  const std::string text = testing_support::ReadFileBytes(file);
  EXPECT_EQ(text.rfind("the last serve's line\n", 0), 0u) << text;
  const auto first = text.find("first of this serve");
  const auto second = text.find("second of this serve");
  // Both must be found before comparing: npos is the largest value, so a missing second line would
  // pass the order check.
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second) << text;
}

}  // namespace
