#include "QuotedValue.h"

namespace faxbridge {

void AppendQuoted(vcl::AnsiString& out, const vcl::AnsiString& value) {
  out += '"';
  out += value;
  out += '"';
}

std::optional<vcl::AnsiString> QuotedValueFault(const vcl::AnsiString& propertyName,
                                                const vcl::AnsiString& value) {
  const size_t at = value.find_first_of(vcl::AnsiString("\"\0", 2));
  if (at == vcl::AnsiString::npos) return std::nullopt;
  const char* what = value[at] == '"' ? "a double quote (\") character" : "a NUL character";
  return propertyName + " contains " + what + ", which cannot be sent to WinFax.";
}

}  // namespace faxbridge
