// The outbox folder: one JSON file per handed-over job, named and numbered here.
#pragma once

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <winfax/Job.h>

namespace winfax {

// A job that could not be written; the message names the path and the cause.
class OutboxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A job written to the outbox's folder under a name of its own that is not yet a job's: on the
// disk, but not in the outbox until it is placed.
struct HeldJob {
  std::filesystem::path File;  // job-NNNN.json.partial
  unsigned Number = 0;         // the first number tried for its job name
};

// The folder where jobs handed over are written, one JSON file each.
class Outbox {
 public:
  // The folder is made when the first job arrives.
  explicit Outbox(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Writes job-NNNN.json under the next free number and returns the file name. The job is
  // written into a new file job-NNNN.json.partial first (a number whose name is taken, a link
  // included, is passed over; a link is never followed), flushed to the disk, then renamed
  // without replacing anything. Any number of outboxes, in any processes and threads, may write
  // to one folder at once, and each job gets a number of its own. OutboxError when it cannot be
  // written; nothing is left half-written.
  std::string Write(const FaxJob& job);
  // Write in two steps, for a server that must not acknowledge a job it has not stored. Hold
  // writes the job's partial file and flushes it to the disk; OutboxError when it cannot, and
  // nothing is left.
  HeldJob Hold(const FaxJob& job);
  // Writes a held job anew, as it is now, in one step (a new file beside it, flushed, renamed
  // over it); OutboxError when it cannot, and the held job is then left as it was.
  static void Rehold(const HeldJob& held, const FaxJob& job);
  // Renames a held job to its job name, as Write does, and returns the name; OutboxError when
  // it cannot, and the partial file is then gone.
  std::string Place(const HeldJob& held);
  // Removes a held job that is not to be placed.
  static void Abandon(const HeldJob& held) noexcept;
  // The folder given.
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  // The next number to try is above this one.
  void Passed(unsigned number);

  std::filesystem::path folder_;
  std::atomic<unsigned> next_ = 1;
};

}  // namespace winfax
