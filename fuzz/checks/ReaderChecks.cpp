// The text and the binary reader on their own.
#include <string_view>

#include "BinaryForm.h"
#include "CheckSupport.h"
#include "FormChecks.h"
#include "TextForm.h"

namespace formchecks {

namespace {
using detail::Refusal;
using detail::TBytes;
using vcl::form::TFormObject;

// The size goes with the pointer, so zero bytes inside the binary form do not cut it short.
TBytes BinaryOf(const TFormObject& form) {
  vcl::TMemoryStream out;
  vcl::form::WriteBinaryForm(form, out);
  return TBytes(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

// Drops the count of bytes consumed: both checks pass in what BinaryOf has just written and judge
// the form that comes back.
TFormObject ReadBinary(const TBytes& bytes) {
  size_t consumed = 0;
  return vcl::form::ReadBinaryForm(detail::SpanOf(bytes), 0, consumed);
}
}  // namespace

// Takes accepted text through two round trips, text to text and text to binary and back, and
// compares the texts written. An empty result means the rules held; any other names the one that
// broke.
std::string CheckTextForm(std::span<const std::uint8_t> input) {
  return detail::Guarded([&]() -> std::string {
    const TBytes text = detail::BytesOf(input);
    TFormObject form;
    // A refusal of the input itself is a valid answer and ends the check, since the rules below
    // speak only of accepted text.
    if (Refusal([&] { form = vcl::form::ReadTextForm(std::string_view(text)); })) return {};

    TBytes written;
    if (auto refused = Refusal([&] { written = vcl::form::WriteTextForm(form); }))
      return "accepted text cannot be written as text: " + *refused;
    TFormObject again;
    if (auto refused = Refusal([&] { again = vcl::form::ReadTextForm(std::string_view(written)); }))
      return "the text written does not read back: " + *refused;
    // Compares with the first text written and not with the input, which may spell the same form
    // in another way.
    if (vcl::form::WriteTextForm(again) != written) return "the text written is no fixed point";

    TBytes binary;
    if (auto refused = Refusal([&] { binary = BinaryOf(form); })) {
      return "accepted text cannot be written as binary: " + *refused;
    }
    TFormObject fromBinary;
    if (auto refused = Refusal([&] { fromBinary = ReadBinary(binary); })) {
      return "the binary written does not read back: " + *refused;
    }
    // Forms are compared by their text, so whatever the binary trip loses or changes shows here if
    // the text shows it.
    if (vcl::form::WriteTextForm(fromBinary) != written)
      return "its binary form gives another text";
    return {};
  });
}

// Starts from binary: first binary to binary, then binary to text and back.
std::string CheckBinaryForm(std::span<const std::uint8_t> input) {
  return detail::Guarded([&]() -> std::string {
    TFormObject form;
    size_t consumed = 0;
    if (Refusal([&] { form = vcl::form::ReadBinaryForm(input, 0, consumed); })) return {};
    // Bytes may be left over after the form, but the count cannot pass the input: for 10 bytes, 10
    // is accepted and 11 is reported.
    if (consumed > input.size()) return "more bytes consumed than there were";

    TBytes written;
    if (auto refused = Refusal([&] { written = BinaryOf(form); })) {
      return "accepted binary cannot be written as binary: " + *refused;
    }
    // Encodings the writer never chooses (a flags prefix without flags, say) come back as it
    // writes them; what it wrote comes back byte for byte.
    TFormObject again;
    if (auto refused = Refusal([&] { again = ReadBinary(written); })) {
      return "the binary written does not read back: " + *refused;
    }
    if (BinaryOf(again) != written) return "the binary written is no fixed point";

    // Its text may be refused, naming why; text that is written must read back to it.
    TBytes text;
    if (Refusal([&] { text = vcl::form::WriteTextForm(form); })) return {};
    TFormObject fromText;
    if (auto refused =
            Refusal([&] { fromText = vcl::form::ReadTextForm(std::string_view(text)); })) {
      return "the text written does not read back: " + *refused;
    }
    // Here the text is the measure, because the form came from binary and has no text of its own
    // to compare with.
    if (vcl::form::WriteTextForm(fromText) != text) {
      return "the text written reads back as another form";
    }
    return {};
  });
}

}  // namespace formchecks
