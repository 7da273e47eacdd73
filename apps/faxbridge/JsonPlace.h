// Where a value of a JSON text stands, as line and column, for errors that name the place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace faxbridge_cli {

// One step into a JSON value: a member's key or an array's index.
using JsonStep = std::variant<std::string, std::size_t>;
using JsonPath = std::vector<JsonStep>;

// "recipients[1].company"; "the job" for the whole text.
std::string PathName(const JsonPath& path);

// "LINE:COLUMN" (both from 1, columns in characters) of a byte offset of text.
std::string LineAndColumn(const std::string& text, std::size_t offset);

// The byte offset, in a well-formed JSON text, of the value at path (keys compared with their
// escapes decoded); with atKey, of the key of its last step (a member) instead. With a
// character (from 0), of that character of a string value. The text's start when the path
// leads nowhere.
std::size_t ValueOffset(const std::string& text, const JsonPath& path, bool atKey = false,
                        std::ptrdiff_t character = -1);

// The byte offset of the first bracket that opens a level deeper than maxDepth, in any text
// (strings skipped); nothing when none does. Linear, for texts not yet parsed.
std::optional<std::size_t> FirstTooDeep(const std::string& text, std::size_t maxDepth);

// The first member, in a well-formed JSON text, whose key (escapes decoded) its object already
// had: its path and
// the byte offset of its key; nothing when every key is single.
struct RepeatedKey {
  JsonPath path;
  std::size_t offset;
};
std::optional<RepeatedKey> FirstRepeatedKey(const std::string& text);

}  // namespace faxbridge_cli
