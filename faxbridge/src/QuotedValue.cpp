/*
 * Puts a value between double quotes and words the refusal of one that cannot go there;
 * AppendQuoted checks nothing itself.
 */
#include "QuotedValue.h"

namespace faxbridge {

void AppendQuoted(vcl::AnsiString& out, const vcl::AnsiString& value) {
  out += '"';
  out += value;
  out += '"';
}

vcl::AnsiString QuotedValueFaultAt(const vcl::AnsiString& propertyName, const char* at) {
  // Only a quote is tested for, so at must point at one of the two bytes.
  const char* what = *at == '"' ? "a double quote (\") character" : "a NUL character";
  return propertyName + " contains " + what + ", which cannot be sent to WinFax.";
}

}  // namespace faxbridge
