/*
 * Stamps a line once and sends the same text to standard error, then to the log file if one is
 * open. One mutex covers the output and the failure state, so lines from different threads do not
 * mix. Once the file has been opened, trouble with it is reported and remembered, not thrown.
 */
#include "EventLog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <winfax/StoredJob.h>

namespace faxbridge_cli {

EventLog::~EventLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void EventLog::OpenFile(const std::string& file) {
  std::lock_guard lock(mutex_);
  errno = 0;
  std::FILE* opened = std::fopen(file.c_str(), "ab");
  if (opened == nullptr)
    throw std::runtime_error("--log: cannot open " + file + " to append to it" +
                             (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
  // Each line goes out whole in one write, or is reported missing.
  std::setvbuf(opened, nullptr, _IONBF, 0);
  // The earlier file is closed only after the new one has opened, so a failed call leaves logging
  // as it was.
  if (file_ != nullptr) std::fclose(file_);
  file_ = opened;
  file_name_ = file;
}

void EventLog::Write(const std::string& line) {
  const std::string text =
      winfax::UtcTimestamp(std::chrono::system_clock::now()) + " " + prefix_ + ": " + line + "\n";
  std::lock_guard lock(mutex_);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  if (file_ == nullptr) return;
  std::error_code error;
  const auto before = std::filesystem::file_size(file_name_, error);
  errno = 0;
  const bool ok =
      std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
  // Saved at once, because the calls below may change errno.
  const int cause = errno;
  if (!ok) {
    std::clearerr(file_);
    // A line cut off where the file could not grow is taken back: what follows starts whole.
    const auto after = std::filesystem::file_size(file_name_, error);
    // With 1000 bytes before and a 60-byte line, a size of 1030 after the failure is cut back to
    // 1000. If the first size could not be read, it is the largest value there is, so nothing is
    // cut.
    if (!error && after > before && after < before + text.size())
      std::filesystem::resize_file(file_name_, before, error);
  }
  if (!ok && !failing_)
    std::fprintf(stderr,
                 "%s: cannot write to the log %s (%s): this line and those after it until it "
                 "can be written again are missing from it; serving goes on\n",
                 prefix_.c_str(), file_name_.c_str(),
                 cause != 0 ? std::strerror(cause) : "the write failed");
  if (ok && failing_)
    std::fprintf(stderr, "%s: the log %s can be written again\n", prefix_.c_str(),
                 file_name_.c_str());
  // failing_ follows the latest write, while failed_ stays true once set, so Failed() still tells
  // of a gap after the file recovers.
  failing_ = !ok;
  failed_ = failed_ || !ok;
  std::fflush(stderr);
}

bool EventLog::Failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

}  // namespace faxbridge_cli
