/*
 * Converts forms between the binary, text and resource encodings by way of a TFormObject tree,
 * which is read completely before writing starts, so input that fails to parse sends nothing to
 * out.
 */
#include <vcl/FormConversion.h>

#include "BinaryForm.h"
#include "StreamPosition.h"
#include "TextForm.h"

namespace vcl {

void ObjectBinaryToText(TStream& in, TStream& out) {
  detail::RestoringPosition(in, [&] { form::WriteTextForm(form::ReadBinaryForm(in), out); });
}

void ObjectTextToBinary(TStream& in, TStream& out) {
  detail::RestoringPosition(in, [&] { form::WriteBinaryForm(form::ReadTextForm(in), out); });
}

void ObjectResourceToText(TStream& in, TStream& out) {
  detail::RestoringPosition(in, [&] { form::WriteTextForm(form::ReadResourceForm(in), out); });
}

void ObjectTextToResource(TStream& in, TStream& out) {
  detail::RestoringPosition(in, [&] { form::WriteResourceForm(form::ReadTextForm(in), out); });
}

}  // namespace vcl
