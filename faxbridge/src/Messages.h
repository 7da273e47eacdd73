// The texts of faxbridge's message boxes.
#pragma once

#include <vcl/SysUtils.h>

namespace faxbridge::messages {

inline constexpr const char* kFaxNoNotAssigned = "Fax Number not assigned.";
inline constexpr const char* kNothingToFax = "Nothing to fax - no recipients found.";
inline constexpr const char* kCouldNotOpenLink =
    "Could not open DDE link to WinFax - please make sure program is running";
inline constexpr const char* kErrorInPoking = "Error in poking data.";
inline constexpr const char* kUnableToReceive = "Unable to execute ReceiveFaxNow macro.";
inline constexpr const char* kQueueFull =
    "The recipient list is full: no more than 65535 recipients can be queued.";

// An error box with one OK button and help context 0.
void ShowErrorBox(const char* text);
void ShowErrorBox(const vcl::AnsiString& text);

}  // namespace faxbridge::messages
