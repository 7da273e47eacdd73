// The binary encoding of a form: the signature "TPF0", then the root object.
#pragma once

#include <cstdint>
#include <span>

#include <vcl/Streams.h>

#include "FormData.h"

namespace vcl::form {

inline constexpr char kBinarySignature[4] = {'T', 'P', 'F', '0'};

// Reads the signature and one object from bytes; places count from base. Sets consumed to the
// bytes read. Malformed data is an EReadError naming the byte offset (and the property).
TFormObject ReadBinaryForm(std::span<const std::uint8_t> bytes, std::int64_t base,
                           std::size_t& consumed);
// The same from the stream's position, which is left after the object.
TFormObject ReadBinaryForm(TStream& stream);

// A binary form inside its resource header (a binary .dfm file): the header's size must be the
// object's.
TFormObject ReadResourceForm(TStream& stream);
// Writes the header, named after the object's class in capitals, and the binary form.
void WriteResourceForm(const TFormObject& object, TStream& stream);

// Writes the signature and the object. EWriteError for what the encoding cannot hold (a name
// longer than 255 bytes, say), before anything is written.
void WriteBinaryForm(const TFormObject& object, TStream& stream);

}  // namespace vcl::form
