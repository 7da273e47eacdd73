#include <vcl/FormConversion.h>

#include "BinaryForm.h"
#include "TextForm.h"

namespace vcl {

namespace {
// Runs a conversion that reads from in; on failure in goes back to where it was.
template <class F>
void Converting(TStream& in, F convert) {
  const std::int64_t start = in.Position();
  try {
    convert();
  } catch (...) {
    in.SetPosition(start);
    throw;
  }
}
}  // namespace

void ObjectBinaryToText(TStream& in, TStream& out) {
  Converting(in, [&] { form::WriteTextForm(form::ReadBinaryForm(in), out); });
}

void ObjectTextToBinary(TStream& in, TStream& out) {
  Converting(in, [&] { form::WriteBinaryForm(form::ReadTextForm(in), out); });
}

void ObjectResourceToText(TStream& in, TStream& out) {
  Converting(in, [&] { form::WriteTextForm(form::ReadResourceForm(in), out); });
}

void ObjectTextToResource(TStream& in, TStream& out) {
  Converting(in, [&] { form::WriteResourceForm(form::ReadTextForm(in), out); });
}

}  // namespace vcl
