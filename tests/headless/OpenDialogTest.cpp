// The headless file-open dialog with no handler installed: a question on the terminal, a cancel
// where there is none.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <vcl/Dialogs.h>

namespace {

// Puts another file on standard input for the life of a scope.
class StandardInput {
 public:
  // Keeps a duplicate of the real input, then puts fd in its place; the caller still owns fd. The
  // end-of-file and error marks belong to the stdin stream, not the descriptor, so they are
  // cleared separately.
  explicit StandardInput(int fd) : saved_(dup(STDIN_FILENO)) {
    dup2(fd, STDIN_FILENO);
    std::clearerr(stdin);
  }
  ~StandardInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    std::clearerr(stdin);
  }
  // A copy would close the saved descriptor a second time.
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

 private:
  int saved_;
};

TEST(HeadlessOpenDialog, OnATerminalAsksForThePath) {
  // A pseudo-terminal plays the user: what is written to the master is read as typing on the
  // terminal. O_NOCTTY keeps it from becoming the test process's controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // Both calls must come before the terminal side is opened.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // Typed ahead, so that Execute finds the line waiting and no second thread is needed. The line
  // end completes it.
  const std::string typed = "/home/Ann/Faxes/COVER.CVP\n";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

  vcl::TOpenDialog dialog(nullptr);
  dialog.SetFilter("CoverPages (*.CVP)|*.CVP|All Files (*.*)|*.*");
  bool confirmed = false;
  testing::internal::CaptureStderr();
  {
    StandardInput input(terminal);
    confirmed = dialog.Execute();
  }
  const std::string prompt = testing::internal::GetCapturedStderr();
  close(terminal);
  close(master);

  EXPECT_TRUE(confirmed);
  EXPECT_EQ(dialog.FileName(), "/home/Ann/Faxes/COVER.CVP");
  // The prompt shows the descriptions of the filter and leaves out the patterns after each bar.
  EXPECT_EQ(prompt,
            "Open a file of type CoverPages (*.CVP), All Files (*.*)\n"
            "File name (empty to cancel): ");
}

TEST(HeadlessOpenDialog, WithoutATerminalCancelsAndSaysSo) {
  int pipe_ends[2] = {-1, -1};
  ASSERT_EQ(pipe(pipe_ends), 0);
  // A line is ready on the pipe, so a dialog that read it would change the file name checked
  // below.
  const std::string waiting = "/not/to/be/read\n";
  ASSERT_EQ(write(pipe_ends[1], waiting.data(), waiting.size()),
            static_cast<ssize_t>(waiting.size()));
  close(pipe_ends[1]);

  vcl::TOpenDialog dialog(nullptr);
  dialog.SetFileName("kept.txt");
  // Starts as the opposite of the expected answer.
  bool confirmed = true;
  testing::internal::CaptureStderr();
  {
    StandardInput input(pipe_ends[0]);
    confirmed = dialog.Execute();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  close(pipe_ends[0]);

  EXPECT_FALSE(confirmed);
  EXPECT_EQ(dialog.FileName(), "kept.txt");
  EXPECT_EQ(said, "Open a file: no terminal to ask on; cancelled\n");
}

}  // namespace
