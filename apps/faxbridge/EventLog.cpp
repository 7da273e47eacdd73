/*
 * Stamps each line with the UTC time and writes it to standard error and then, once OpenFile has
 * named a file, to that file. One mutex covers both outputs and the failure flags, so lines from
 * several threads do not mix.
 */
#include "EventLog.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <winfax/StoredJob.h>

namespace faxbridge_cli {

void EventLog::OpenFile(const std::string& file) {
  std::lock_guard lock(mutex_);
  file_.open(file, std::ios::binary | std::ios::app);
  if (!file_) throw std::runtime_error("--log: cannot open " + file + " to append to it");
  file_name_ = file;
}

void EventLog::Write(const std::string& line) {
  const std::string text =
      winfax::UtcTimestamp(std::chrono::system_clock::now()) + " " + prefix_ + ": " + line + "\n";
  std::lock_guard lock(mutex_);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  if (file_name_.empty()) return;
  // A stream that has failed refuses later writes until its state is cleared, so without this the
  // log could not recover.
  if (!file_.good()) file_.clear();
  file_.write(text.data(), static_cast<std::streamsize>(text.size()));
  file_.flush();
  const bool ok = file_.good();
  if (!ok && !failing_)
    std::fprintf(stderr,
                 "%s: cannot write to the log %s: this line and those after it until it "
                 "can be written again are missing from it\n",
                 prefix_.c_str(), file_name_.c_str());
  if (ok && failing_)
    std::fprintf(stderr, "%s: the log %s can be written again\n", prefix_.c_str(),
                 file_name_.c_str());
  // failing_ follows the last write, so only a change is reported; failed_ stays set after the
  // first loss.
  failing_ = !ok;
  failed_ = failed_ || !ok;
  std::fflush(stderr);
}

bool EventLog::Failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

}  // namespace faxbridge_cli
