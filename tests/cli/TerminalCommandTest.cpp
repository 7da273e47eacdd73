// The faxbridge command on a terminal: review, where the user deletes a recipient in the console
// front end of the recipient list dialog and the queue that remains comes out as a job file; and
// the progress line of a large job, kept apart from the transcript shown on the same terminal.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "CommandPeer.h"

namespace {

using testing_support::Child;

// Runs the command with standard output into a file of folder (input and error stay on the
// terminal); its output, then its exit status.
std::string RunWithOutputApart(const std::vector<std::string>& args,
                               const std::filesystem::path& folder) {
  testing_support::ProgramSetup onTheTerminal;
  onTheTerminal.inheritInput = onTheTerminal.inheritError = true;
  const auto run = testing_support::RunProgram(FAXBRIDGE_EXE, args, folder, onTheTerminal);
  return run.out + "status " + std::to_string(run.status);
}

// Runs the command with everything on the terminal; its exit status.
std::string RunOnTheTerminal(const std::vector<std::string>& args,
                             const std::filesystem::path& folder) {
  testing_support::ProgramSetup onTheTerminal;
  onTheTerminal.inheritInput = onTheTerminal.inheritOutput = onTheTerminal.inheritError = true;
  const auto run = testing_support::RunProgram(FAXBRIDGE_EXE, args, folder, onTheTerminal);
  return "status " + std::to_string(run.status);
}

TEST(ReviewCommand, TheUserDeletesARecipientAndTheRestComesOutAsAJobFile) {
  testing_support::TestFolder folder;
  Child child = Child::OnTerminal([&folder] {
    return RunWithOutputApart({"review", "--job", FAXBRIDGE_EXAMPLE_JOB}, folder.Path());
  });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor("Esc: close the window", 1)) << child.Output();
  const std::string redraw = "\x1b[H\x1b[2J";
  child.Send("\x1b[B");  // down to the second recipient
  ASSERT_TRUE(child.WaitFor(redraw, 2)) << child.Output();
  child.Send("d");
  ASSERT_TRUE(child.WaitFor(redraw, 3)) << child.Output();
  child.Send("c");
  const std::string result = child.Result();
  EXPECT_NE(result.find("\"fax_no\": \"555-01-23\""), std::string::npos) << result;
  EXPECT_EQ(result.find("555-04-56"), std::string::npos) << result;
  EXPECT_NE(result.find("\"cover_page\": \"cover.cvp\""), std::string::npos) << result;
  EXPECT_EQ(result.substr(result.size() - 8), "status 0") << result;
}

// A job of n recipients as a job file.
std::string LargeJob(int n) {
  std::string job = "{\"recipients\": [";
  for (int i = 0; i < n; ++i)
    job += std::string(i ? "," : "") + "{\"fax_no\": \"555-" + std::to_string(i) + "\"}";
  return job + "]}";
}

TEST(SendCommand, ALargeJobShowsItsProgressOnATerminalOnly) {
  testing_support::TestFolder folder;
  const std::string job = (folder.Path() / "large.json").string();
  std::ofstream(job) << LargeJob(60);
  const std::vector<std::string> args = {"send",
                                         "--job",
                                         job,
                                         "--embedded",
                                         "--transcript",
                                         (folder.Path() / "transcript").string(),
                                         "--outbox",
                                         (folder.Path() / "outbox").string()};

  Child child = Child::OnTerminal([&] { return RunWithOutputApart(args, folder.Path()); });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Result(), "status 0");
  EXPECT_NE(child.Output().find("\rPoking the job: 62 of 62 commands"), std::string::npos)
      << child.Output();

  const auto plain = testing_support::RunProgram(FAXBRIDGE_EXE, args, folder.Path());
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
}

// The readable transcript on the terminal the progress line is drawn on: the progress line is
// blanked before each transcript line, so no line holds both.
TEST(SendCommand, TheProgressLineKeepsApartFromTheTranscriptOnOneTerminal) {
  testing_support::TestFolder folder;
  const std::string job = (folder.Path() / "large.json").string();
  std::ofstream(job) << LargeJob(60);
  const std::vector<std::string> args = {
      "send", "--job", job, "--embedded", "--outbox", (folder.Path() / "outbox").string()};

  Child child = Child::OnTerminal([&] { return RunOnTheTerminal(args, folder.Path()); });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Result(), "status 0");
  const std::string& seen = child.Output();
  EXPECT_NE(seen.find("\rPoking the job: 62 of 62 commands"), std::string::npos) << seen;
  EXPECT_NE(seen.find("[1] poke sendfax recipient(\"555-59\""), std::string::npos) << seen;
  EXPECT_NE(seen.find("[1] job handed over: "), std::string::npos) << seen;
  // What a terminal shows of each line: the text after its last carriage return.
  size_t start = 0;
  for (size_t end; (end = seen.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = seen.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string shown =
        line.substr(line.rfind('\r') == std::string::npos ? 0 : line.rfind('\r') + 1);
    const bool progress = shown.find("Poking the job") != std::string::npos;
    const bool transcript = shown.find('[') != std::string::npos;
    EXPECT_FALSE(progress && transcript) << shown;
    if (transcript) {
      EXPECT_EQ(shown[0], '[') << shown;
    }
  }
}

}  // namespace
