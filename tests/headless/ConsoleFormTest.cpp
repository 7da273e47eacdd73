// Modal forms on the headless display with no modal handler: the console front end on a
// terminal, and the form shown once as text where nobody can answer. Each runs in a child
// process, so that its standard input and error are what the case needs.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>

#include "SampleJobs.h"

namespace {

using namespace std::chrono_literals;

// A child process running body(), its result read back through a pipe. Every wait has a
// deadline, and a child still running at the end is killed: a test never hangs on it.
class Child {
 public:
  // With standard input and error on a new pseudo-terminal of 24 rows.
  static Child OnTerminal(const std::function<std::string()>& body) {
    Child child;
    int result[2];
    if (pipe(result) != 0) return child;
    winsize size{24, 80, 0, 0};
    child.pid_ = forkpty(&child.output_, nullptr, nullptr, &size);
    if (child.pid_ == 0) Run(body, result);
    close(result[1]);
    child.result_ = result[0];
    return child;
  }

  // With standard input at its end and standard error into a pipe.
  static Child WithoutTerminal(const std::function<std::string()>& body) {
    Child child;
    int result[2], error[2];
    if (pipe(result) != 0 || pipe(error) != 0) return child;
    child.pid_ = fork();
    if (child.pid_ == 0) {
      const int none = open("/dev/null", O_RDONLY);
      dup2(none, STDIN_FILENO);
      dup2(error[1], STDERR_FILENO);
      close(error[0]);
      Run(body, result);
    }
    close(result[1]);
    close(error[1]);
    child.result_ = result[0];
    child.output_ = error[0];
    return child;
  }

  Child(Child&& other) noexcept
      : pid_(other.pid_), output_(other.output_), result_(other.result_), seen_(other.seen_) {
    other.pid_ = -1;
    other.output_ = other.result_ = -1;
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
    if (result_ >= 0) close(result_);
  }

  bool Started() const { return pid_ > 0 && output_ >= 0 && result_ >= 0; }
  void Send(const std::string& keys) const {
    ASSERT_EQ(write(output_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Reads the output until text has appeared count times in all; false when it did not in time.
  bool WaitFor(const std::string& text, int count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Occurrences(text) < count) {
      if (!ReadSome(output_, seen_, deadline)) return false;
    }
    return true;
  }
  // Waits for the child to end; its result, or "" when it failed or overran (then it is killed).
  std::string Result() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::string result;
    while (ReadSome(result_, result, deadline)) {
    }
    // The rest of the output, up to its end.
    while (ReadSome(output_, seen_, std::chrono::steady_clock::now() + 100ms)) {
    }
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
      usleep(10000);
    if (ended == 0) return "";  // still running: the destructor kills it
    pid_ = -1;
    if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return result;
  }
  const std::string& Output() const { return seen_; }

 private:
  Child() = default;

  [[noreturn]] static void Run(const std::function<std::string()>& body, const int result[2]) {
    close(result[0]);
    int code = 0;
    std::string out;
    try {
      out = body();
    } catch (const std::exception& e) {
      out = std::string("exception: ") + e.what();
      code = 1;
    }
    if (write(result[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) code = 2;
    _exit(code);
  }

  static bool ReadSome(int fd, std::string& into, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;  // the end, or EIO once the terminal's last user is gone
    into.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int Occurrences(const std::string& text) const {
    int n = 0;
    for (size_t at = seen_.find(text); at != std::string::npos; at = seen_.find(text, at + 1)) ++n;
    return n;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  int result_ = -1;
  std::string seen_;
};

// The records left in the queue after the user reviewed three, one per line, and the count.
std::string ReviewThree() {
  faxbridge::TovWinFax fax(nullptr);
  testing_support::Queue(fax, {"555-1", "555-2", "555-3"});
  fax.ShowRecipientList();
  std::string out;
  for (int i = 0; i < fax.Recipients().Count(); ++i) out += fax.Recipients().Strings(i) + "\n";
  return out + std::to_string(fax.RecipientCount());
}

std::string Record(const char* faxNo) {
  return std::string("recipient(\"") + faxNo + "\",,,,,,,,\"Fax\")\n";
}

const std::string kRedraw = "\x1b[H\x1b[2J";

struct KeysCase {
  const char* what;
  std::vector<std::string> keys;  // each but the last draws the form again; the last closes it
  std::string left;
};

std::ostream& operator<<(std::ostream& out, const KeysCase& c) { return out << c.what; }

class ConsoleForm : public testing::TestWithParam<KeysCase> {};

TEST_P(ConsoleForm, TheUserMovesDeletesAndCloses) {
  const KeysCase& c = GetParam();
  Child child = Child::OnTerminal(ReviewThree);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor("Esc: close the window", 1)) << child.Output();
  EXPECT_TRUE(std::regex_search(child.Output(), std::regex(">\\s+555-1\r?\n")));
  for (size_t i = 0; i < c.keys.size(); ++i) {
    child.Send(c.keys[i]);
    if (i + 1 < c.keys.size()) {
      ASSERT_TRUE(child.WaitFor(kRedraw, static_cast<int>(i) + 2)) << child.Output();
    }
  }
  EXPECT_EQ(child.Result(), c.left) << child.Output();
}

INSTANTIATE_TEST_SUITE_P(
    HeadlessDisplay, ConsoleForm,
    testing::Values(
        KeysCase{
            "down, delete, close", {"\x1b[B", "d", "c"}, Record("555-1") + Record("555-3") + "2"},
        KeysCase{"past the end, delete, Escape",
                 {"\x1b[B", "\x1b[B", "\x1b[B", "D", "\x1b"},
                 Record("555-1") + Record("555-2") + "2"},
        KeysCase{"delete all, the disabled key, close", {"d", "d", "d", "d", "c"}, "0"}),
    [](const testing::TestParamInfo<KeysCase>& p) { return "Case" + std::to_string(p.index); });

TEST(ConsoleForm, TheMarkFollowsTheCurrentRow) {
  Child child = Child::OnTerminal(ReviewThree);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor(kRedraw, 1));
  child.Send("\x1b[B");
  ASSERT_TRUE(child.WaitFor(kRedraw, 2));
  const std::string frame = child.Output().substr(child.Output().rfind(kRedraw));
  EXPECT_TRUE(std::regex_search(frame, std::regex(">\\s+555-2\r?\n"))) << frame;
  EXPECT_FALSE(std::regex_search(frame, std::regex(">\\s+555-1"))) << frame;
  child.Send("c");
  EXPECT_NE(child.Result(), "");
}

TEST(HeadlessDisplay, WithoutATerminalTheFormIsShownOnceAsTextAndCountsAsClosed) {
  Child child = Child::WithoutTerminal([] {
    faxbridge::TovWinFax fax(nullptr);
    testing_support::QueueWorkedExample(fax);
    fax.ShowRecipientList();
    return std::to_string(fax.RecipientCount());
  });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Result(), "2");
  EXPECT_EQ(child.Output(),
            "List of Recipients\n"
            "  Name        Company          Fax No\n"
            "> Sales Desk  Example Trading  555-01-23\n"
            "                               555-04-56\n"
            "[D]elete  [C]lose\n");
}

}  // namespace
