// A folder of its own under the temporary folder, removed with everything in it; for tests and
// benchmarks alike.
#pragma once

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace testing_support {

class ScratchFolder {
 public:
  // "faxbridge-<name>-<unique>": unique across the processes of one test run too.
  explicit ScratchFolder(const std::string& name) {
    static int serial = 0;
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("faxbridge-" + name + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
             std::to_string(random()) + "-" + std::to_string(++serial));
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
