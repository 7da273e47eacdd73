// faxbridge review on a terminal: the user deletes a recipient in the console front end of the
// recipient list dialog, and the queue that remains comes out as a job file.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "ChildProcess.h"

namespace {

using testing_support::Child;

// Runs the command with standard output into a pipe (input and error stay on the terminal);
// its output, then its exit status.
std::string ReviewExample() {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(FAXBRIDGE_EXE, FAXBRIDGE_EXE, "review", "--job", FAXBRIDGE_EXAMPLE_JOB, nullptr);
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return text + "status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

TEST(ReviewCommand, TheUserDeletesARecipientAndTheRestComesOutAsAJobFile) {
  Child child = Child::OnTerminal(ReviewExample);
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

}  // namespace
