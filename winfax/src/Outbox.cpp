#include <winfax/Outbox.h>

#include <cstdio>

#include "NewFile.h"
#include "OutboxFolder.h"

namespace winfax {

namespace {
[[noreturn]] void Fail(const std::string& what, const std::error_code& error) {
  throw OutboxError("cannot " + what + ": " + error.message());
}

std::string JobName(unsigned number) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "job-%04u.json", number);
  return buffer;
}

bool Taken(const std::error_code& error) { return error == std::errc::file_exists; }
}  // namespace

void Outbox::Passed(unsigned number) {
  unsigned next = next_.load();
  while (next <= number && !next_.compare_exchange_weak(next, number + 1)) {
  }
}

std::string Outbox::Write(const FaxJob& job) { return Place(Hold(job)); }

HeldJob Outbox::Hold(const FaxJob& job) {
  namespace fs = std::filesystem;
  MakeOutboxFolder(folder_);
  std::error_code error;

  // Each writer takes its partial file's number by creating it: a number whose job or partial
  // file exists (another writer's, a link, what a crash left) is passed over.
  while (true) {
    const unsigned number = next_.fetch_add(1);
    const fs::path target = folder_ / JobName(number);
    const fs::file_status status = fs::symlink_status(target, error);
    if (status.type() != fs::file_type::not_found) {
      if (error) Fail("look at " + target.string(), error);
      continue;
    }
    const fs::path partial = folder_ / (JobName(number) + ".partial");
    // Written in pieces as it is made: a large job is never held whole.
    NewFile file(partial);
    if (Taken(file.Error())) continue;
    if (!file.Error()) job.WriteJson([&](std::string_view piece) { file.Write(piece); });
    error = file.Finish();
    if (error) Fail("write " + partial.string(), error);
    return {partial, number};
  }
}

void Outbox::Rehold(const HeldJob& held, const FaxJob& job) {
  const std::filesystem::path next = held.File.string() + ".next";
  std::error_code error;
  for (int tries = 0; tries < 2; ++tries) {
    NewFile file(next);
    if (!file.Error()) job.WriteJson([&](std::string_view piece) { file.Write(piece); });
    error = file.Finish();
    if (!Taken(error)) break;
    // Left by a server that died while writing it: only the held job's owner writes here.
    std::filesystem::remove(next, error);
  }
  if (error) Fail("write " + next.string(), error);
  error = RenameReplacing(next, held.File);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(next, ignored);
    Fail("replace " + held.File.string(), error);
  }
}

std::string Outbox::Place(const HeldJob& held) {
  // Renamed into place under the first number from there whose name nobody took meanwhile: the
  // rename never replaces, so a reader never sees half a job and no job replaces another.
  for (unsigned claimed = held.Number;; ++claimed) {
    const std::string name = JobName(claimed);
    const std::error_code error = RenameNoReplace(held.File, folder_ / name);
    if (!error) {
      Passed(claimed);
      return name;
    }
    if (!Taken(error)) {
      Abandon(held);
      Fail("rename " + held.File.string() + " to " + name, error);
    }
  }
}

void Outbox::Abandon(const HeldJob& held) noexcept {
  std::error_code ignored;
  std::filesystem::remove(held.File, ignored);
}

}  // namespace winfax
