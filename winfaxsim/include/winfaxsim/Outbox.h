// The outbox folder: one JSON file per handed-over job, named and numbered here.
#pragma once

#include <filesystem>
#include <string>

#include <winfaxsim/Job.h>

namespace winfaxsim {

class Outbox {
 public:
  // The folder is made when the first job arrives.
  explicit Outbox(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Writes job-NNNN.json under the next free number and returns the file name.
  std::string Write(const FaxJob& job);
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  unsigned next_ = 1;
};

}  // namespace winfaxsim
