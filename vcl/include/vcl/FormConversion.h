// Conversions between the binary and the text form of a stored component. They work on the
// stream's structure alone, so no class of the form needs to be known, and they lose nothing:
// converting the text of a binary form back gives the same bytes (for the encodings the VCL's
// writer chooses: the fewest bytes for an integer, a short string up to 255 bytes, a wide string
// only for characters beyond 8 bits), and converting a form's binary back gives the same text.
// Included by <vcl/Classes.h>.
#pragma once

#include <vcl/Streams.h>
#include <vcl/SysUtils.h>

namespace vcl {

// A malformed text form: the message names the line and the column.
class EParserError : public Exception {
 public:
  using Exception::Exception;
};

// From the position of in to the end of one object. Malformed data is an EReadError that names
// the byte offset; out then holds nothing new.
void ObjectBinaryToText(TStream& in, TStream& out);
// The text, from the position of in to its end, holds exactly one object (EParserError
// otherwise). Text is written with CR LF line ends; CR LF and LF both read.
void ObjectTextToBinary(TStream& in, TStream& out);

// The same for a binary form inside its resource header (a binary .dfm file). The header's name
// is the root object's class name in capitals.
void ObjectResourceToText(TStream& in, TStream& out);
void ObjectTextToResource(TStream& in, TStream& out);

}  // namespace vcl
