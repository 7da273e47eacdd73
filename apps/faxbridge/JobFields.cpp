/*
 * Holds the table of fax job fields and moves values between the steps of a job and the component.
 * A lookup by option or key yields a pointer into the table; SetField and FieldValue turn that row
 * into the component's published property and convert by the row's type. The property lookups are
 * made once, on first use, and shared by later calls.
 */
#include "JobFields.h"

#include <array>
#include <stdexcept>

#include <vcl/TypInfo.h>
#include <winfax/Command.h>

namespace faxbridge_cli {
namespace {

using enum FieldType;
using Place = winfax::RecipientField;

// A field's place in the recipient record; kJobWide for a job-wide setting.
constexpr int In(Place field) { return static_cast<int>(winfax::PlaceOf(field)); }
// Negative, so that record >= 0 tells a recipient's field from a job-wide setting, as the job file
// code tests it.
constexpr int kJobWide = -1;

// The array size is given by hand: a row too many does not compile, but a row too few leaves an
// entry with null names. The job file reader gathers cover lines under the first Lines row, so
// there should be just one of that type.
constexpr std::array<JobField, 15> kFields = {{
    {"--to", "fax_no", "FaxNo", Text, In(Place::FaxNo), "NUMBER",
     "FaxNo; each --to after the first first queues the pending recipient"},
    {"--attention", "attention", "Attention", Text, In(Place::Attention), "TEXT", "Attention"},
    {"--company", "company", "Company", Text, In(Place::Company), "TEXT", "Company"},
    {"--time", "time_to_send", "TimeToSend", Text, In(Place::TimeToSend), "TEXT", "TimeToSend"},
    {"--date", "date_to_send", "DateToSend", Text, In(Place::DateToSend), "M/D/YYYY",
     "DateToSend: month/day/year, as WinFax reads it (6/1/2027 is June 1); a month over 12 is "
     "refused"},
    {"--subject", "subject", "Subject", Text, In(Place::Subject), "TEXT", "Subject"},
    {"--keywords", "keywords", "Keywords", Text, In(Place::Keywords), "TEXT", "Keywords"},
    {"--billing-code", "billing_code", "BillingCode", Text, In(Place::BillingCode), "TEXT",
     "BillingCode"},
    {"--mode", "mode", "Mode", Mode, In(Place::Mode), "fax|bft", "Mode"},
    {"--attachment", "attachment", "Attachment", Text, kJobWide, "FILE", "Attachment", true},
    {"--cover-page", "cover_page", "CoverPage", Text, kJobWide, "FILE", "CoverPage"},
    {"--cover-text", "cover_page_text", "CoverPageText", Lines, kJobWide, "LINE",
     "A line of CoverPageText (repeatable, in order)"},
    {"--high-resolution", "high_resolution", "HighResolution", Boolean, kJobWide, "",
     "HighResolution = True"},
    {"--show-send-screen", "show_send_screen", "ShowSendScreen", Boolean, kJobWide, "",
     "ShowSendScreen = True"},
    {"--cover-page-only", "cover_page_only", "CoverPageOnly", Boolean, kJobWide, "",
     "CoverPageOnly = True"},
}};

// The property of each field, looked up by name once: a job sets one per value.
const vcl::TPropInfo& PropertyOf(const JobField& field) {
  static const std::array<const vcl::TPropInfo*, kFields.size()> properties = [] {
    std::array<const vcl::TPropInfo*, kFields.size()> found{};
    for (std::size_t i = 0; i < kFields.size(); ++i)
      found[i] = vcl::GetPropInfo(faxbridge::TovWinFax::StaticClassInfo, kFields[i].property);
    return found;
  }();
  // The row's position is found from its address, so field must be an element of kFields itself,
  // not a copy of one.
  const auto index = static_cast<std::size_t>(&field - kFields.data());
  const vcl::TPropInfo* info = index < kFields.size() ? properties[index] : nullptr;
  // A misspelt property name in the table shows up here, when the field is first used, and not
  // when the lookups are made.
  if (!info) throw std::logic_error(std::string("TovWinFax has no property ") + field.property);
  return *info;
}

}  // namespace

std::span<const JobField> JobFields() { return kFields; }

// Options start with "--" and keys do not, so one search can serve both spellings without
// confusion.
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
      // Adds to the list the component already holds, so setting the same field again appends a
      // line, while the other types replace their value.
      dynamic_cast<vcl::TStrings&>(*info.GetObj(fax)).Add(step.value);
      break;
    case Boolean:
      // Any text but the empty one means true, even "false"; callers must pass "" to clear the
      // flag.
      info.SetOrd(fax, step.value.empty() ? 0 : 1);
      break;
    case Mode:
      // Whatever is not "bft" in some mix of case becomes Fax, with no error, so the value has to
      // be checked before it gets here.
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
      // The spelling matches what the job file reader accepts, which is exactly "Fax" or "BFT".
      return info.GetOrd(fax) == static_cast<std::int64_t>(faxbridge::TfxMode::BFT) ? "BFT" : "Fax";
    case Lines:
      break;
  }
  // Reached for a Lines field, whose lines have to be read from the component's string list
  // instead.
  throw std::logic_error(std::string(field.property) + " has no single value");
}

}  // namespace faxbridge_cli
