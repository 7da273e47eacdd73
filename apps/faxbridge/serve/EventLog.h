// The lines a long-running subcommand reports: each on standard error and, where asked, appended
// to a log file, from any thread. A failed write to the file is reported on standard error, with
// its cause, once until the file can be written again; the subcommand goes on.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace faxbridge_cli {

class EventLog {
 public:
  // `prefix` starts every line ("faxbridge serve"). Without a file, standard error only.
  explicit EventLog(std::string prefix) : prefix_(std::move(prefix)) {}
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Appends to `file` from now on; std::runtime_error naming it when it cannot be opened.
  void OpenFile(const std::string& file);
  // One line, stamped with the time in UTC.
  void Write(const std::string& line);
  // True when a line could not be written to the file.
  bool Failed() const;
  // The file given to OpenFile; empty for none.
  const std::string& FileName() const { return file_name_; }

 private:
  std::string prefix_;
  std::string file_name_;
  std::FILE* file_ = nullptr;
  mutable std::mutex mutex_;
  bool failing_ = false;  // the last write to the file failed
  bool failed_ = false;
};

}  // namespace faxbridge_cli
