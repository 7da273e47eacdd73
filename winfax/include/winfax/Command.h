// The WinFax command texts that WinFax understands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace winfax {

// The nine fields of a recipient record, in their order: field 1 is FaxNo, field 9 Mode.
enum class RecipientField : std::uint8_t {
  FaxNo,
  TimeToSend,
  DateToSend,
  Attention,
  Company,
  Subject,
  Keywords,
  BillingCode,
  Mode,
};
// How many fields a recipient record has.
inline constexpr std::size_t kRecipientFieldCount = 9;
// The place of a field in the record, from 0.
constexpr std::size_t PlaceOf(RecipientField field) { return static_cast<std::size_t>(field); }

// recipient(...): nine fields, each empty or quoted; field 9 is "Fax" or "BFT".
struct RecipientCommand {
  // The values without their quotes; nothing for a field with no characters, so an empty
  // field and a quoted empty value ("") stay apart.
  std::array<std::optional<std::string>, kRecipientFieldCount> fields;

  // The value of the field named.
  std::optional<std::string>& operator[](RecipientField field) { return fields[PlaceOf(field)]; }
  // The value of the field named.
  const std::optional<std::string>& operator[](RecipientField field) const {
    return fields[PlaceOf(field)];
  }
};
// The names of the nine fields, as the outbox writes them, by place.
inline constexpr const char* kRecipientFieldNames[kRecipientFieldCount] = {
    "fax_no",  "time_to_send", "date_to_send", "attention", "company",
    "subject", "keywords",     "billing_code", "mode"};
// The nine fields as messages name them, by place.
inline constexpr const char* kRecipientFieldWords[kRecipientFieldCount] = {
    "fax number", "time to send", "date to send", "attention", "company",
    "subject",    "keywords",     "billing code", "mode"};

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
