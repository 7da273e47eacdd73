#include <winfaxsim/Outbox.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace winfaxsim {

std::string Outbox::Write(const FaxJob& job) {
  std::filesystem::create_directories(folder_);
  std::filesystem::path target;
  std::string name;
  do {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "job-%04u.json", next_++);
    name = buffer;
    target = folder_ / name;
  } while (std::filesystem::exists(target));

  // Written beside its final name, then renamed: a reader never sees half a job.
  const std::filesystem::path partial = folder_ / (name + ".partial");
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << job.ToJson();
    if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
  }
  std::filesystem::rename(partial, target);
  return name;
}

}  // namespace winfaxsim
