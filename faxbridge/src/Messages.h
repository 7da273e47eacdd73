// The texts of faxbridge's message boxes.
#pragma once

namespace faxbridge::messages {

inline constexpr const char* kFaxNoNotAssigned = "Fax Number not assigned.";
inline constexpr const char* kQueueFull =
    "The recipient list is full: no more than 65535 recipients can be queued.";

}  // namespace faxbridge::messages
