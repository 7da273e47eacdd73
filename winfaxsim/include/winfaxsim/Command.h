// The WinFax command texts that the stand-in understands.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>

namespace winfaxsim {

// recipient(...): nine fields, each empty or quoted; field 9 is "Fax" or "BFT".
struct RecipientCommand {
  // The values without their quotes; nothing for a field with no characters, so an empty
  // field and a quoted empty value ("") stay apart.
  std::array<std::optional<std::string>, 9> fields;
};
// The names of the nine fields, as the outbox writes them.
inline constexpr const char* kRecipientFieldNames[9] = {"faxNo",     "timeToSend",  "dateToSend",
                                                        "attention", "company",     "subject",
                                                        "keywords",  "billingCode", "mode"};

struct AttachCommand {
  std::string file;
};
struct SetCoverPageCommand {
  std::string file;
};
struct FillCoverPageCommand {
  std::string text;
};
struct ResolutionCommand {
  bool high;
};
struct ShowSendScreenCommand {
  bool show;
};
struct SendFaxUICommand {};

using Command =
    std::variant<RecipientCommand, AttachCommand, SetCoverPageCommand, FillCoverPageCommand,
                 ResolutionCommand, ShowSendScreenCommand, SendFaxUICommand>;

// The command a poked text holds, or nothing when it breaks the command syntax.
std::optional<Command> ParseCommand(const std::string& text);

// The one macro executed on the CONTROL topic.
inline constexpr const char* kReceiveFaxNowMacro = "ReceiveFaxNow";

}  // namespace winfaxsim
