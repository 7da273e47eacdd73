// The fields of a fax job, once: the option of send, the key of a job file, the component's
// published property, the type and the help. The option parser, --help, the job file's reader
// and writer and the queueing all go by this table.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <faxbridge/OvWinFax.h>

namespace faxbridge_cli {

enum class FieldType : std::uint8_t {
  Text,     // a string
  Lines,    // a list of strings, one option per line
  Boolean,  // a flag; false when missing
  Mode,     // "Fax" or "BFT" (fax or bft on the command line, in any case)
};

struct JobField {
  const char* option;    // "--to"
  const char* key;       // "fax_no"
  const char* property;  // "FaxNo", set and read through the published property table
  FieldType type;
  int record;  // its place in a recipient record (winfax::RecipientField); -1 for a job-wide
               // setting
  const char* valueName;  // of the option's value
  const char* help;
  bool readable = false;  // names a file the command must be able to read (the attachment)
};

// The fields in the order of send's options.
std::span<const JobField> JobFields();
// The field of an option ("--to") or a job file's key; nullptr when there is none.
const JobField* FieldOfOption(const std::string& option);

// One step a host takes: sets field to value (code page 1252; a Boolean's "true" or "", a
// mode's "Fax" or "BFT", one line of a Lines field).
struct SendStep {
  const JobField* field;
  std::string value;
};

// Sets the step's property through the published property table; a Lines step adds its line.
void SetField(faxbridge::TovWinFax& fax, const SendStep& step);

// The field's value on the component, as a step's value (not for Lines).
std::string FieldValue(const faxbridge::TovWinFax& fax, const JobField& field);

}  // namespace faxbridge_cli
