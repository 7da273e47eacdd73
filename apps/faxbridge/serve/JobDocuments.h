// The documents a stored job relies on, kept in the outbox beside it: serve takes a job only
// when it could be delivered, and delivers what it took, whatever becomes of the host's files.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include <winfax/Job.h>

namespace faxbridge_cli {

// The folder of the outbox that holds the jobs' documents.
std::filesystem::path DocumentsFolder(const std::filesystem::path& outbox);

// Looks at a job whose settings are whole, as serve takes it: the reason it could never be
// delivered (its attachment missing or unreadable, nothing to send, no recipient, a time or date
// that does not parse; `now` is today for a time without a date), or why the outbox cannot keep
// its attachment. Empty when it can be: its attachment is then copied into the outbox's
// documents folder, flushed to the disk, and the job names the copy from now on.
std::string KeepJobDocuments(winfax::FaxJob& job, const std::filesystem::path& outbox,
                             std::time_t now);

// Removes the copies KeepJobDocuments made for a job that was then not stored.
void DropJobDocuments(const winfax::FaxJob& job, const std::filesystem::path& outbox);

}  // namespace faxbridge_cli
