/*
 * Prints a report on the component package to standard output: palette pages, property editors,
 * the properties of TovWinFax and the package's identity. RunInspect collects the registrations in
 * a registry of its own, then asks that same registry which editor class each property gets.
 * InspectCommand ties the report to its subcommand and runs it only when that was chosen.
 */
#include "InspectCommand.h"

#include <cstdio>
#include <string>

#include <faxbridge/OvWinFax.h>
#include <vcl/DesignEditors.h>

#include "Commands.h"
#include "Identity.h"

namespace faxbridge_cli {
namespace {

// Indexed by the numeric value of vcl::TPropertyAttribute, so the order must follow that
// enumeration.
constexpr const char* kAttributeNames[] = {"paValueList",   "paSubProperties", "paDialog",
                                           "paMultiSelect", "paAutoUpdate",    "paSortList",
                                           "paReadOnly",    "paRevertable"};

// A set of paDialog and paReadOnly gives "[paDialog, paReadOnly]"; an empty set gives "[]".
std::string AttributeNames(vcl::TPropertyAttributes attributes) {
  std::string names;
  for (unsigned i = 0; i < std::size(kAttributeNames); ++i)
    if (attributes.Contains(static_cast<vcl::TPropertyAttribute>(i)))
      names += (names.empty() ? "" : ", ") + std::string(kAttributeNames[i]);
  return "[" + names + "]";
}

const char* TypeName(const vcl::TPropInfo& prop) {
  return prop.PropType != nullptr ? prop.PropType->Name : "?";
}

}  // namespace

int RunInspect() {
  vcl::TDesignerRegistry registry;
  // Register() takes no registry, so the scope has to be in place before the call for the
  // registrations to land in this one.
  vcl::TDesignerRegistryScope scope(registry);
  faxbridge::Register();

  std::printf("Palette pages (faxbridge::Register):\n");
  for (const vcl::TPalettePage& page : registry.Pages()) {
    std::string classes;
    for (const vcl::TClassInfo* info : page.Classes)
      classes += (classes.empty() ? "" : ", ") + std::string(info->Name);
    std::printf("  %s: %s\n", page.Name.c_str(), classes.c_str());
  }
  std::printf("\nProperty editors registered:\n");
  // A registration without a component class or property name is shown with "*" in that place.
  for (const vcl::TPropertyEditorRegistration& r : registry.PropertyEditors())
    std::printf("  %s.%s (%s): %s\n", r.ComponentClass ? r.ComponentClass->Name : "*",
                r.PropertyName.empty() ? "*" : r.PropertyName.c_str(), r.PropertyType->Name,
                r.EditorClass->Name);

  faxbridge::TovWinFax fax(nullptr);
  const vcl::TClassInfo& info = faxbridge::TovWinFax::StaticClassInfo;
  std::printf("\nProperties of %s, their types and editors:\n", info.Name);
  for (auto& editor : vcl::GetComponentProperties(fax)) {
    const vcl::TPropInfo& prop = editor->GetPropInfo();
    std::printf("  %-15s %-12s %-20s %s\n", prop.Name, TypeName(prop),
                registry.GetEditorClass(info, prop)->Name,
                AttributeNames(editor->GetAttributes()).c_str());
  }

  std::printf("\nIdentity:\n");
  for (const IdentityItem& item : PackageIdentity())
    std::printf("  %-17s %s\n", (item.name + ":").c_str(), item.value.c_str());
  return kExitDone;
}

InspectCommand::InspectCommand(CLI::App& app) {
  command_ = app.add_subcommand(
      "inspect", "The package's registrations, the editor of each property and its identity");
}

std::optional<int> InspectCommand::Run() {
  // The dereference matters: a CLI::App converts to true once it was parsed, whereas the pointer
  // is set from construction on.
  if (!*command_) return std::nullopt;
  return RunInspect();
}

}  // namespace faxbridge_cli
