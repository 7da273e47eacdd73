// What the recipient list shows of a record: three of its fields, found by position.
#pragma once

#include <optional>

#include <faxbridge/OvWinFax.h>

namespace faxbridge {

// The cells of one row; a cell the parse does not write is empty (nullopt).
struct RecipientCells {
  AnsiString FaxNo;
  std::optional<AnsiString> Name;
  std::optional<AnsiString> Company;
};

// Reads the FaxNo, Attention and Company values out of a record by the places of its first
// double quote and its commas; a comma inside a value moves what is found. Never reads past
// the record's end, whatever its text.
RecipientCells ParseRecipientCells(const AnsiString& record);

}  // namespace faxbridge
