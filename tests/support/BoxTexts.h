// The texts of the component's boxes, as the tests expect them.
#pragma once

namespace testing_support {

inline constexpr const char* kLinkError =
    "Could not open DDE link to WinFax - please make sure program is running";
inline constexpr const char* kPokeError = "Error in poking data.";
inline constexpr const char* kNothing = "Nothing to fax - no recipients found.";
inline constexpr const char* kMacroError = "Unable to execute ReceiveFaxNow macro.";

}  // namespace testing_support
