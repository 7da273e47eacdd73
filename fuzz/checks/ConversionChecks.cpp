// The conversions between the two forms, through streams as a host calls them.
#include <vcl/FormConversion.h>

#include "BinaryForm.h"
#include "CheckSupport.h"
#include "FormChecks.h"
#include "TextForm.h"

namespace formchecks {

namespace {
using detail::Convert;
using detail::TBytes;
using detail::TConverted;
using TConversion = void (*)(vcl::TStream&, vcl::TStream&);

// What a stream held before the conversion; it must hold the same after a refusal.
const TBytes kPrefix = "held before";

// A refused conversion leaves out as it was, and in where it was.
std::string CheckRefusal(const TConverted& c) {
  if (c.out != kPrefix) return "a refused conversion wrote to its output: " + *c.refusal;
  if (c.outPosition != static_cast<std::int64_t>(kPrefix.size()))
    return "a refused conversion moved its output";
  if (c.inPosition != 0) return "a refused conversion moved its input";
  return {};
}

// Converting from a binary form (or a resource) to text, and back: text that is written reads
// back, to bytes that give the same text again.
std::string CheckFromBinary(std::span<const std::uint8_t> input, TConversion toText,
                            TConversion fromText) {
  const TBytes in = detail::BytesOf(input);
  const TConverted text = Convert(toText, in, kPrefix);
  if (text.refusal) return CheckRefusal(text);
  if (text.out.compare(0, kPrefix.size(), kPrefix) != 0) return "the output's bytes were changed";
  const TBytes written = text.out.substr(kPrefix.size());
  if (text.inPosition <= 0 || text.inPosition > static_cast<std::int64_t>(in.size()))
    return "the input was left outside what was read";

  const TConverted back = Convert(fromText, written);
  if (back.refusal) {
    return "the text written does not convert back: " + *back.refusal;
  }
  const TConverted again = Convert(toText, back.out);
  if (again.refusal) {
    return "the bytes of its text do not convert: " + *again.refusal;
  }
  if (again.out != written) {
    return "binary -> text -> binary -> text is no fixed point";
  }
  const TConverted last = Convert(fromText, again.out);
  if (last.refusal || last.out != back.out) return "text -> binary is not the same twice";
  return {};
}
}  // namespace

std::string CheckTextToBinary(std::span<const std::uint8_t> input) {
  return detail::Guarded([&]() -> std::string {
    const TBytes in = detail::BytesOf(input);
    const TConverted binary = Convert(vcl::ObjectTextToBinary, in, kPrefix);
    if (binary.refusal) return CheckRefusal(binary);
    if (binary.out.compare(0, kPrefix.size(), kPrefix) != 0)
      return "the output's bytes were changed";
    const TBytes written = binary.out.substr(kPrefix.size());

    const TConverted text = Convert(vcl::ObjectBinaryToText, written);
    if (text.refusal) {
      return "the binary written does not convert to text: " + *text.refusal;
    }
    if (text.inPosition != static_cast<std::int64_t>(written.size()))
      return "the binary written is not read to its end";
    const TConverted back = Convert(vcl::ObjectTextToBinary, text.out);
    if (back.refusal) return "the text of the binary does not convert back: " + *back.refusal;
    if (back.out != written) return "text -> binary -> text -> binary is no fixed point";
    return {};
  });
}

std::string CheckBinaryToText(std::span<const std::uint8_t> input) {
  return detail::Guarded(
      [&] { return CheckFromBinary(input, vcl::ObjectBinaryToText, vcl::ObjectTextToBinary); });
}

std::string CheckResourceForm(std::span<const std::uint8_t> input) {
  return detail::Guarded(
      [&] { return CheckFromBinary(input, vcl::ObjectResourceToText, vcl::ObjectTextToResource); });
}

}  // namespace formchecks
