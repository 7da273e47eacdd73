#include <winfax/JobStructure.h>

#include <algorithm>

#include "Overload.h"

namespace winfax {

namespace {

// The commands in the order of a job; a command's rank is its place here.
constexpr const char* kStepNames[] = {"recipient",    "attach",        "resolution",
                                      "setcoverpage", "fillcoverpage", "showsendscreen",
                                      "SendFaxUI"};
constexpr int kRecipientRank = 0;

int RankOf(const Command& command) {
  return std::visit(Overload{
                        [](const RecipientCommand&) { return kRecipientRank; },
                        [](const AttachCommand&) { return 1; },
                        [](const ResolutionCommand&) { return 2; },
                        [](const SetCoverPageCommand&) { return 3; },
                        [](const FillCoverPageCommand&) { return 4; },
                        [](const ShowSendScreenCommand&) { return 5; },
                        [](const SendFaxUICommand&) { return 6; },
                    },
                    command);
}

// A record as AddRecipient writes it: field 1 always holds the fax number, no field is a quoted
// empty value (an empty value is written as nothing), and a time always comes with a date.
std::string RecordFault(const RecipientCommand& record) {
  const auto& faxNo = record[RecipientField::FaxNo];
  if (!faxNo || faxNo->empty()) return "recipient: no fax number";
  for (size_t i = PlaceOf(RecipientField::FaxNo) + 1; i < kRecipientFieldCount; ++i)
    if (record.fields[i] && record.fields[i]->empty())
      return std::string("recipient: an empty quoted ") + kRecipientFieldNames[i];
  if (record[RecipientField::TimeToSend] && !record[RecipientField::DateToSend])
    return "recipient: a time without a date";
  return {};
}

// What a command holds that faxbridge never sends.
std::string ValueFault(const Command& command) {
  return std::visit(
      Overload{
          [](const RecipientCommand& c) { return RecordFault(c); },
          [](const AttachCommand& c) {
            return c.file.empty() ? std::string("attach: no file name") : std::string();
          },
          [](const SetCoverPageCommand& c) {
            return c.file.empty() ? std::string("setcoverpage: no file name") : std::string();
          },
          [](const FillCoverPageCommand& c) {
            // One or more lines, each followed by CR LF.
            const bool lines = c.text.size() >= 2 && c.text.ends_with("\r\n");
            return lines ? std::string() : std::string("fillcoverpage: text not ending in CR LF");
          },
          [](const auto&) { return std::string(); },
      },
      command);
}

}  // namespace

std::string JobStructure::Admit(const Command& command) {
  const int rank = RankOf(command);
  std::string fault;
  if (rank < last_rank_) {
    fault = std::string(kStepNames[rank]) + " after " + kStepNames[last_rank_];
  } else if (rank == last_rank_ && rank != kRecipientRank) {
    fault = std::string("a second ") + kStepNames[rank];
  } else if (std::holds_alternative<FillCoverPageCommand>(command) && !cover_page_) {
    fault = "fillcoverpage without setcoverpage";
  } else {
    fault = ValueFault(command);
  }
  last_rank_ = std::max(last_rank_, rank);
  recipients_ = recipients_ || std::holds_alternative<RecipientCommand>(command);
  resolution_ = resolution_ || std::holds_alternative<ResolutionCommand>(command);
  cover_page_ = cover_page_ || std::holds_alternative<SetCoverPageCommand>(command);
  show_send_screen_ = show_send_screen_ || std::holds_alternative<ShowSendScreenCommand>(command);
  return fault;
}

std::string JobStructure::Missing() const {
  if (!recipients_) return "no recipients";
  if (!resolution_) return "no resolution";
  if (!show_send_screen_) return "no showsendscreen";
  return {};
}

}  // namespace winfax
