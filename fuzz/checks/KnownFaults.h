// Faults of the form readers that are known and being mended on their own (the last two,
// ClassNameReadAsPrefix and WideItemOrder, found by these fuzz targets). While
// FAXBRIDGE_FUZZ_TOLERATE_KNOWN_FAULTS is set (the build option of that name), an input that
// shows one of them is not reported as a finding; every other check still runs on it.
#pragma once

#include <string>

#include "FormData.h"

#ifndef FAXBRIDGE_FUZZ_TOLERATE_KNOWN_FAULTS
#define FAXBRIDGE_FUZZ_TOLERATE_KNOWN_FAULTS 1
#endif

namespace formchecks::known {

inline constexpr bool kTolerated = FAXBRIDGE_FUZZ_TOLERATE_KNOWN_FAULTS != 0;

// A failed read that changes the component: a name that clashes with the owner's components
// is found only after properties were set ("... already exists").
bool NameClash(const std::string& refusal);
// Text that does not read back: a property named as a keyword of the text form (end, object,
// inherited, inline).
bool KeywordPropertyName(const vcl::form::TFormObject& form);
// A form that loads from text but cannot be saved as binary: a name of more than 255 bytes.
bool OverlongName(const vcl::form::TFormObject& form);
// The same as the binary writer refuses it.
bool OverlongNameRefusal(const std::string& refusal);
// A binary form that does not read back: an object without flags whose class name has 240
// bytes or more, whose length byte reads as an object prefix.
bool ClassNameReadAsPrefix(const vcl::form::TFormObject& form);
// A collection item's order stored as a 64-bit integer: read, but neither written back as
// binary nor, beyond 32 bits, read back from its text.
bool WideItemOrder(const vcl::form::TFormObject& form);
// An identifier value spelled as a constant (false, true, nil, null in any case), which comes
// back from its text as the constant's tag.
bool IdentifierSpelledAsConstant(const vcl::form::TFormObject& form);

}  // namespace formchecks::known
