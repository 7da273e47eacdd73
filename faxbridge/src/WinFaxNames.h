// WinFax's DDE names.
#pragma once

namespace faxbridge::winfax {

inline constexpr const char* kService = "FAXMNG32";
inline constexpr const char* kTransmitTopic = "TRANSMIT";
inline constexpr const char* kControlTopic = "CONTROL";
inline constexpr const char* kSendFaxItem = "sendfax";
// Set, with topic CONTROL, on a conversation just before it is closed.
inline constexpr const char* kTerminateService = "DDETerminate";
inline constexpr const char* kReceiveFaxNowMacro = "ReceiveFaxNow";
inline constexpr const char* kSendFaxUI = "SendFaxUI";

}  // namespace faxbridge::winfax
