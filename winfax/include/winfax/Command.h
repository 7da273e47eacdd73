// The WinFax command texts that WinFax understands.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>

namespace winfax {

// recipient(...): nine fields, each empty or quoted; field 9 is "Fax" or "BFT".
struct RecipientCommand {
  // The values without their quotes; nothing for a field with no characters, so an empty
  // field and a quoted empty value ("") stay apart.
  std::array<std::optional<std::string>, 9> fields;
};
// The names of the nine fields, as the outbox writes them.
inline constexpr const char* kRecipientFieldNames[9] = {"fax_no",    "time_to_send", "date_to_send",
                                                        "attention", "company",      "subject",
                                                        "keywords",  "billing_code", "mode"};

// attach("file").
struct AttachCommand {
  // The file named, without its quotes.
  std::string file;
};
// setcoverpage("file").
struct SetCoverPageCommand {
  // The cover page file named, without its quotes.
  std::string file;
};
// fillcoverpage("text").
struct FillCoverPageCommand {
  // The cover page text, without its quotes.
  std::string text;
};
// resolution("HIGH") or resolution("LOW").
struct ResolutionCommand {
  // True for HIGH.
  bool high;
};
// showsendscreen("1") or showsendscreen("0").
struct ShowSendScreenCommand {
  // True for "1".
  bool show;
};
struct SendFaxUICommand {};

// One poked command, as its syntax reads it.
using Command =
    std::variant<RecipientCommand, AttachCommand, SetCoverPageCommand, FillCoverPageCommand,
                 ResolutionCommand, ShowSendScreenCommand, SendFaxUICommand>;

// The command a poked text holds, or nothing when it breaks the command syntax.
std::optional<Command> ParseCommand(const std::string& text);

// The one macro executed on the CONTROL topic.
inline constexpr const char* kReceiveFaxNowMacro = "ReceiveFaxNow";

}  // namespace winfax
