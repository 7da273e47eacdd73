// A file the command writes whole: made afresh beside its name, then renamed into place, so that
// it is never written through a link nor left half written.
#pragma once

#include <string>

namespace faxbridge_cli {

// What to do with something found at the file's name.
enum class TExisting : bool { Refuse, Replace };

// Writes the bytes into a new file beside `file` (made afresh: never one already there, nor a
// link's target), then renames it to `file`: over what has that name (a link itself is replaced,
// never followed) or, with TExisting::Refuse, only where nothing has it. A failure is a
// std::runtime_error naming the file; it leaves what was there and removes the new file.
void WriteOutputFile(const std::string& file, const std::string& bytes, TExisting existing);

}  // namespace faxbridge_cli
