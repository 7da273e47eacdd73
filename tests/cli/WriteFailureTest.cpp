// What the command was asked to write and could not: standard output on a full device, a
// transcript on a full device or on a file that cannot grow. Each is a message and exit status 1.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandPeer.h"

namespace {

using testing_support::TestFolder;

struct WriteFailure {
  const char* what;
  std::vector<std::string> args;  // "FOLDER" stands for the test's folder
  const char* standardOutput;     // where standard output goes
  long fileSizeLimit;             // bytes a file may grow to; 0: no limit
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const WriteFailure& c) { return out << c.what; }

// Runs the command with standard output to the given file, under a limit on the size of the
// files it writes; its exit status (-1 when it did not end by itself) and standard error.
std::pair<int, std::string> RunWithOutputTo(const std::vector<std::string>& args,
                                            const std::string& out, long fileSizeLimit,
                                            const std::filesystem::path& folder) {
  testing_support::ProgramSetup setup;
  setup.output = out;
  setup.fileSizeLimit = fileSizeLimit;
  const auto run = testing_support::RunProgram(FAXBRIDGE_EXE, args, folder, setup);
  return {run.status, run.err};
}

class WriteFailures : public testing::TestWithParam<WriteFailure> {};

TEST_P(WriteFailures, AreAMessageAndExitStatus1) {
  const WriteFailure& c = GetParam();
  TestFolder folder;
  std::vector<std::string> args;
  for (const std::string& arg : c.args) {
    std::string given = arg;
    if (const size_t at = given.find("FOLDER"); at != std::string::npos)
      given.replace(at, 6, folder.Path().string());
    args.push_back(given);
  }
  const std::string out = std::string(c.standardOutput) == "FILE"
                              ? (folder.Path() / "stdout.txt").string()
                              : c.standardOutput;
  const auto [status, err] = RunWithOutputTo(args, out, c.fileSizeLimit, folder.Path());
  EXPECT_EQ(status, 1) << err;
  std::string message = c.message;
  if (const size_t at = message.find("FOLDER"); at != std::string::npos)
    message.replace(at, 6, folder.Path().string());
  EXPECT_NE(err.find("faxbridge: " + message + "\n"), std::string::npos) << err;
}

const std::vector<std::string> kSend = {"send", "--to", "555-01-23", "--outbox", "FOLDER/outbox"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

INSTANTIATE_TEST_SUITE_P(
    FaxbridgeCommand, WriteFailures,
    testing::Values(
        WriteFailure{"the transcript on a full device", With(kSend, {"--transcript", "/dev/full"}),
                     "FILE", 0,
                     "cannot write the transcript to /dev/full: No space left on device"},
        WriteFailure{"the transcript on a file that cannot grow",
                     With(kSend, {"--transcript", "FOLDER/transcript.jsonl"}), "FILE",
                     512,  // the job fits, the transcript does not
                     "cannot write the transcript to FOLDER/transcript.jsonl: File too large"},
        WriteFailure{"the readable transcript on a full standard output", kSend, "/dev/full", 0,
                     "cannot write the transcript to standard output: No space left on device"},
        WriteFailure{"the received fax's transcript on a full standard output",
                     {"receive", "--outbox", "FOLDER/outbox"},
                     "/dev/full",
                     0,
                     "cannot write the transcript to standard output: No space left on device"},
        WriteFailure{"review's job file on a full standard output",
                     {"review", "--job", FAXBRIDGE_EXAMPLE_JOB},
                     "/dev/full",
                     0,
                     "cannot write the job to standard output: No space left on device"},
        WriteFailure{"inspect on a full standard output",
                     {"inspect"},
                     "/dev/full",
                     0,
                     "cannot write standard output: No space left on device"}));

// The outbox's status on a full standard output, plain and as JSON.
TEST(WriteFailure, StatusOfAnOutboxOnAFullStandardOutputIsAMessageAndExitStatus1) {
  TestFolder folder;
  const std::string outbox = (folder.Path() / "outbox").string();
  const auto sent =
      RunWithOutputTo({"send", "--to", "555-01-23", "--cover-page", "c.cvp", "--outbox", outbox},
                      (folder.Path() / "stdout.txt").string(), 0, folder.Path());
  ASSERT_EQ(sent.first, 0) << sent.second;
  for (const bool json : {false, true}) {
    std::vector<std::string> args = {"status", "--outbox", outbox};
    if (json) args.push_back("--json");
    const auto [status, err] = RunWithOutputTo(args, "/dev/full", 0, folder.Path());
    EXPECT_EQ(status, 1) << json << ": " << err;
    EXPECT_NE(err.find("faxbridge: cannot write standard output: No space left on device\n"),
              std::string::npos)
        << json << ": " << err;
  }
}

}  // namespace
