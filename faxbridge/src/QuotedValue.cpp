#include "QuotedValue.h"

namespace faxbridge {

void AppendQuoted(vcl::AnsiString& out, const vcl::AnsiString& value) {
  out += '"';
  out += value;
  out += '"';
}

std::optional<vcl::AnsiString> QuotedValueFault(const vcl::AnsiString& propertyName,
                                                const vcl::AnsiString& value) {
  // A plain byte loop: find_first_of calls memchr once per character.
  const char* at = nullptr;
  for (const char& c : value) {
    if (c == '"' || c == '\0') {
      at = &c;
      break;
    }
  }
  if (at == nullptr) return std::nullopt;
  const char* what = *at == '"' ? "a double quote (\") character" : "a NUL character";
  return propertyName + " contains " + what + ", which cannot be sent to WinFax.";
}

}  // namespace faxbridge
