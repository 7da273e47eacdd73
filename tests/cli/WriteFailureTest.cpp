// What the command was asked to write and could not: standard output on a full device, a
// transcript on a full device or on a file that cannot grow. Each is a message and exit status 1.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
std::pair<int, std::string> RunWithOutputTo(std::vector<std::string> args, const char* out,
                                            long fileSizeLimit,
                                            const std::filesystem::path& folder) {
  const std::string err = (folder / "stderr.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int output = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || output < 0 || error < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    if (fileSizeLimit > 0) {
      // A write past the limit fails with EFBIG instead of ending the program.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(FAXBRIDGE_EXE)};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(FAXBRIDGE_EXE, argv.data());
    _exit(127);
  }
  int status = 0;
  pid_t ended = 0;
  for (int waited = 0; (ended = waitpid(pid, &status, WNOHANG)) == 0 && waited < 6000; ++waited)
    usleep(10000);
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  const int code = ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return {code, testing_support::ReadFileBytes(err)};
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
  const auto [status, err] = RunWithOutputTo(args, out.c_str(), c.fileSizeLimit, folder.Path());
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
                      (folder.Path() / "stdout.txt").string().c_str(), 0, folder.Path());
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
