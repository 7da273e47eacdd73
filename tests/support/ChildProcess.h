// A child process running a function, on a new pseudo-terminal or without a terminal, whose
// result comes back through a pipe. For tests of what a user sees and types on a console.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// A child process running body(), its result read back through a pipe. Every wait has a
// deadline, and a child still running at the end is killed with the processes it started (its
// process group): a test never hangs on it.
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
      setpgid(0, 0);
      const int none = open("/dev/null", O_RDONLY);
      dup2(none, STDIN_FILENO);
      dup2(error[1], STDERR_FILENO);
      close(error[0]);
      Run(body, result);
    }
    if (child.pid_ > 0) setpgid(child.pid_, child.pid_);  // as the child does, whichever is first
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
      // Its process group: a new session (forkpty) or group (setpgid) of its own.
      if (kill(-pid_, SIGKILL) != 0) kill(pid_, SIGKILL);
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Occurrences(text) < count) {
      if (!ReadSome(output_, seen_, deadline)) return false;
    }
    return true;
  }
  // Waits for the child to end; its result, or "" when it failed or overran (then it is killed).
  std::string Result() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string result;
    while (ReadSome(result_, result, deadline)) {
    }
    // The rest of the output, up to its end.
    while (ReadSome(output_, seen_,
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) {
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

}  // namespace testing_support
