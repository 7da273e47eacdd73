// The text encoding of a form: "object Name: TClass", its properties as "Name = value", its
// children, and "end".
#pragma once

#include <string_view>

#include <vcl/Streams.h>

#include "FormData.h"

namespace vcl::form {

// Reads exactly one object from text. CR LF and LF line ends and any indentation read. Malformed
// text is an EParserError naming the line and column (and the property).
TFormObject ReadTextForm(std::string_view text);
// The same from the stream's position to its end.
TFormObject ReadTextForm(TStream& stream);

// The text as the VCL's own tools lay it out: two spaces per level, CR LF line ends, strings
// broken into runs of 64 characters. EWriteError for what the text cannot hold (a name that is
// no identifier, an infinite number, ...).
AnsiString WriteTextForm(const TFormObject& object);
void WriteTextForm(const TFormObject& object, TStream& stream);

}  // namespace vcl::form
