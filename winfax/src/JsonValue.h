// Reading back the little JSON that the outbox writes: strings of 8-bit text (each code point
// below U+0100 one byte), numbers kept as their text, arrays and objects in their order.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace winfax::json {

struct Value {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind Type = Kind::Null;
  bool Boolean = false;
  std::string Text;  // a string's bytes, a number's text
  std::vector<Value> Items;
  // An object's members: their names, and their values at the same places.
  std::vector<std::string> Names;
  std::vector<Value> Members;

  // The member of that name, or nullptr (also when this is no object).
  const Value* Find(std::string_view name) const;
};

// A malformed text; the message gives the byte offset.
class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One value and nothing after it but white space. Nested no deeper than 32 levels.
Value Parse(std::string_view text);

}  // namespace winfax::json
