// The lines a long-running subcommand reports: each on standard error and, where asked, appended
// to a log file, from any thread. A failed write to the file is reported on standard error.
#pragma once

#include <fstream>
#include <mutex>
#include <string>
#include <utility>

namespace faxbridge_cli {

class EventLog {
 public:
  // `prefix` starts every line ("faxbridge serve"). Without a file, standard error only.
  explicit EventLog(std::string prefix) : prefix_(std::move(prefix)) {}
  // Appends to `file` from now on; std::runtime_error naming it when it cannot be opened.
  void OpenFile(const std::string& file);
  // One line, stamped with the time in UTC.
  void Write(const std::string& line);
  // True when a line could not be written to the file.
  bool Failed() const;

 private:
  std::string prefix_;
  std::string file_name_;
  std::ofstream file_;
  mutable std::mutex mutex_;
  bool failing_ = false;  // the last write to the file failed
  bool failed_ = false;
};

}  // namespace faxbridge_cli
