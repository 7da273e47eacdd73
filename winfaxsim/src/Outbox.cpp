#include <winfaxsim/Outbox.h>

#include <cstdio>

#include "NewFile.h"

namespace winfaxsim {

namespace {
[[noreturn]] void Fail(const std::string& what, const std::error_code& error) {
  throw OutboxError("cannot " + what + ": " + error.message());
}
}  // namespace

std::string Outbox::Write(const FaxJob& job) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) Fail("make the outbox folder " + folder_.string(), error);
  if (!fs::is_directory(folder_, error))
    Fail("use " + folder_.string() + " as the outbox",
         error ? error : std::make_error_code(std::errc::not_a_directory));

  // The next number whose name holds nothing, not even a link.
  std::string name;
  fs::path target;
  while (true) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "job-%04u.json", next_++);
    name = buffer;
    target = folder_ / name;
    const fs::file_status status = fs::symlink_status(target, error);
    if (status.type() == fs::file_type::not_found) break;
    if (error) Fail("look at " + target.string(), error);
  }

  // Written beside its final name, then renamed: a reader never sees half a job.
  const fs::path partial = folder_ / (name + ".partial");
  error = WriteNewFile(partial, job.ToJson());
  if (error) Fail("write " + partial.string(), error);
  fs::rename(partial, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    Fail("rename " + partial.string() + " to " + name, error);
  }
  return name;
}

}  // namespace winfaxsim
