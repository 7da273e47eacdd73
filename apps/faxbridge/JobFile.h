// A fax job as a JSON job file: read and checked whole, and written back.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <faxbridge/OvWinFax.h>

#include "JobFields.h"
#include "ServerJobOptions.h"

namespace faxbridge_cli {

// A job as the steps a host takes: the job-wide settings, then each recipient's fields, its
// fax number first.
using Job = std::vector<SendStep>;

// The most a job file may hold: 65,535 recipients with long values fit in a few tens of MB.
inline constexpr std::size_t kMaxJobFileBytes = std::size_t{64} << 20;
// The deepest nesting read; the job itself uses three levels.
inline constexpr std::size_t kMaxJobNesting = 64;

// The job of a UTF-8 JSON text, read in one pass; a UsageError naming source, line and column
// for anything wrong: malformed JSON, nesting too deep, bytes after the job, a key given twice
// (these first), then the first in the text of an unknown key, a value of the wrong type, a
// character that code page 1252 lacks, one that cannot go between the double quotes of a WinFax
// command. ReadJobFile also refuses a folder and a file over the limit.
// forSending: the attachment must be a file the command can read, as WinFax will have to.
// The server's settings (ServerJobOptions.h: page_size, kill_after...) and replace_unprintable
// are checked and, with serverSettings, kept there.
Job ParseJob(const std::string& text, const std::string& source, bool forSending = false,
             JobFileServerSettings* serverSettings = nullptr);
Job ReadJobFile(const std::filesystem::path& path, bool forSending = false,
                JobFileServerSettings* serverSettings = nullptr);

// The job file's key that sends a text attachment's characters the page cannot show as '?'.
inline constexpr const char* kReplaceUnprintableKey = "replace_unprintable";

// Why file cannot be read ("No such file or directory", "a folder, not a file"); nothing when
// it can.
std::optional<std::string> UnreadableFile(const std::filesystem::path& file);

// The component's job as a JSON job file, in UTF-8, every key written: its settings and the
// records of its queue.
std::string JobText(const faxbridge::TovWinFax& fax);

// Takes the steps in order; a step that starts a recipient (its fax number) first queues the one
// before, and with queueLast the last one is queued too. False when the component refused one
// (its box was shown).
bool QueueJob(faxbridge::TovWinFax& fax, const Job& job, bool queueLast);

}  // namespace faxbridge_cli
