/*
 * Holds the table of checks and looks one up by its exact, case-sensitive name; an unknown name
 * gives a null pointer.
 */
#include "FormChecks.h"

namespace formchecks {

std::span<const TFormCheck> AllChecks() {
  // Static, because the returned span and FindCheck's pointers refer into this array after the
  // call.
  static const TFormCheck checks[] = {
      {"text_form", CheckTextForm},          {"binary_form", CheckBinaryForm},
      {"text_to_binary", CheckTextToBinary}, {"binary_to_text", CheckBinaryToText},
      {"resource_form", CheckResourceForm},  {"component_read", CheckComponentRead},
  };
  return checks;
}

const TFormCheck* FindCheck(const std::string& name) {
  for (const TFormCheck& check : AllChecks())
    if (name == check.Name) return &check;
  return nullptr;
}

}  // namespace formchecks
