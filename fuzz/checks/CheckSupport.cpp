/*
 * Runs a conversion between memory streams and records how it left them, and turns exceptions that
 * escape a check into finding text.
 */
#include "CheckSupport.h"

#include <exception>

namespace formchecks::detail {

TConverted Convert(void (*convert)(vcl::TStream&, vcl::TStream&), const TBytes& in,
                   const TBytes& prefix) {
  vcl::TReadOnlyMemoryStream input(SpanOf(in));
  vcl::TMemoryStream output;
  // Leaves the position after the prefix: with the 11 bytes of "held before", the conversion
  // starts writing at 11.
  output.WriteBuffer(prefix.data(), prefix.size());
  TConverted result;
  result.refusal = Refusal([&] { convert(input, output); });
  // Taken after a refusal too, so that callers can compare the streams with their earlier state.
  result.out =
      TBytes(reinterpret_cast<const char*>(output.Memory()), static_cast<size_t>(output.Size()));
  result.outPosition = output.Position();
  result.inPosition = input.Position();
  return result;
}

std::string Guarded(const std::function<std::string()>& check) {
  try {
    return check();
  } catch (const vcl::Exception& e) {
    return std::string("a step that must pass was refused: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("an exception that is no read error escaped: ") + e.what();
  } catch (...) {
    return "an exception of an unknown type escaped";
  }
}

}  // namespace formchecks::detail
