#include "JobFields.h"

#include <array>
#include <stdexcept>

#include <vcl/TypInfo.h>

namespace faxbridge_cli {
namespace {

using enum FieldType;

constexpr std::array<JobField, 15> kFields = {{
    {"--to", "fax_no", "FaxNo", Text, 0, "NUMBER",
     "FaxNo; each --to after the first first queues the pending recipient"},
    {"--attention", "attention", "Attention", Text, 3, "TEXT", "Attention"},
    {"--company", "company", "Company", Text, 4, "TEXT", "Company"},
    {"--time", "time_to_send", "TimeToSend", Text, 1, "TEXT", "TimeToSend"},
    {"--date", "date_to_send", "DateToSend", Text, 2, "M/D/YYYY",
     "DateToSend: month/day/year, as WinFax reads it (6/1/2027 is June 1); a month over 12 is "
     "refused"},
    {"--subject", "subject", "Subject", Text, 5, "TEXT", "Subject"},
    {"--keywords", "keywords", "Keywords", Text, 6, "TEXT", "Keywords"},
    {"--billing-code", "billing_code", "BillingCode", Text, 7, "TEXT", "BillingCode"},
    {"--mode", "mode", "Mode", Mode, 8, "fax|bft", "Mode"},
    {"--attachment", "attachment", "Attachment", Text, -1, "FILE", "Attachment", true},
    {"--cover-page", "cover_page", "CoverPage", Text, -1, "FILE", "CoverPage"},
    {"--cover-text", "cover_page_text", "CoverPageText", Lines, -1, "LINE",
     "A line of CoverPageText (repeatable, in order)"},
    {"--high-resolution", "high_resolution", "HighResolution", Boolean, -1, "",
     "HighResolution = True"},
    {"--show-send-screen", "show_send_screen", "ShowSendScreen", Boolean, -1, "",
     "ShowSendScreen = True"},
    {"--cover-page-only", "cover_page_only", "CoverPageOnly", Boolean, -1, "",
     "CoverPageOnly = True"},
}};

const vcl::TPropInfo& PropertyOf(const JobField& field) {
  const vcl::TPropInfo* info =
      vcl::GetPropInfo(faxbridge::TovWinFax::StaticClassInfo, field.property);
  if (!info) throw std::logic_error(std::string("TovWinFax has no property ") + field.property);
  return *info;
}

}  // namespace

std::span<const JobField> JobFields() { return kFields; }

const JobField* FieldOfOption(const std::string& option) {
  for (const JobField& field : kFields)
    if (option == field.option || option == field.key) return &field;
  return nullptr;
}

void SetField(faxbridge::TovWinFax& fax, const SendStep& step) {
  const vcl::TPropInfo& info = PropertyOf(*step.field);
  switch (step.field->type) {
    case Text:
      info.SetStr(fax, step.value);
      break;
    case Lines:
      dynamic_cast<vcl::TStrings&>(*info.GetObj(fax)).Add(step.value);
      break;
    case Boolean:
      info.SetOrd(fax, step.value.empty() ? 0 : 1);
      break;
    case Mode:
      info.SetOrd(fax, static_cast<std::int64_t>(vcl::LowerCase(step.value) == "bft"
                                                     ? faxbridge::TfxMode::BFT
                                                     : faxbridge::TfxMode::Fax));
      break;
  }
}

std::string FieldValue(const faxbridge::TovWinFax& fax, const JobField& field) {
  const vcl::TPropInfo& info = PropertyOf(field);
  switch (field.type) {
    case Text:
      return info.GetStr(fax);
    case Boolean:
      return info.GetOrd(fax) != 0 ? "true" : "";
    case Mode:
      return info.GetOrd(fax) == static_cast<std::int64_t>(faxbridge::TfxMode::BFT) ? "BFT" : "Fax";
    case Lines:
      break;
  }
  throw std::logic_error(std::string(field.property) + " has no single value");
}

}  // namespace faxbridge_cli
