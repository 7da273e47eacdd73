/*
 * Formats the identity record of the faxbridge library as name and value strings for display.
 * PackageIdentity fetches the record once and builds the whole list from it, with the helpers
 * above it joining name lists, padding hex numbers and spelling out the flag word.
 */
#include "Identity.h"

#include <faxbridge/PackageIdentity.h>

#include <cstdio>
#include <span>
#include <string_view>

namespace faxbridge_cli {
namespace {

std::string Joined(std::span<const std::string_view> names) {
  std::string text;
  for (std::string_view name : names) (text += text.empty() ? "" : ", ") += name;
  return text;
}

// Pads with zeros to at least the given digits: 0x409 with 4 digits becomes "0x0409". A longer
// value is not cut.
std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

std::string FlagNames(std::uint32_t flags) {
  std::string names;
  auto add = [&](std::uint32_t bit, const char* name) {
    if (flags & bit) (names += names.empty() ? "" : ", ") += name;
  };
  add(faxbridge::pfNeverBuild, "never build");
  add(faxbridge::pfDesignOnly, "design only");
  add(faxbridge::pfRunOnly, "run only");
  add(faxbridge::pfIgnoreDupUnits, "ignore duplicate units");
  // Producer and module kind are numbers that span several bits, so each is masked and shifted
  // down instead of tested like the single flags above.
  const std::uint32_t producer = (flags & faxbridge::pfProducerMask) >> faxbridge::kProducerShift;
  const std::uint32_t kind = (flags & faxbridge::pfModuleKindMask) >> faxbridge::kModuleKindShift;
  names += ", producer " + std::to_string(producer);
  names += kind == faxbridge::kPackageLibraryModule ? ", a package library"
                                                    : ", module kind " + std::to_string(kind);
  return names;
}

std::string Version(const faxbridge::TPackageVersion& v) {
  return std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." + std::to_string(v.Release) +
         "." + std::to_string(v.Build);
}

}  // namespace

std::vector<IdentityItem> PackageIdentity() {
  // The namespace is needed: inside faxbridge_cli the bare name would find this function itself.
  const faxbridge::TPackageIdentity& id = faxbridge::PackageIdentity();
  return {
      {"Module", std::string(id.ModuleName)},
      {"Description", std::string(id.Description)},
      {"Requires", Joined(id.Requires)},
      {"Contains", Joined(id.Contains)},
      {"Flags", Hex(id.Flags, 8) + " (" + FlagNames(id.Flags) + ")"},
      {"Bitmap", std::string(id.BitmapName) + ", 16 by 16, 16 colours"},
      {"File version", Version(id.FileVersion)},
      {"Product version", Version(id.ProductVersion)},
      {"Language", Hex(id.Language, 4) + ", code page " + std::to_string(id.CodePage)},
      {"Register", std::string(id.RegisterExport)},
      {"Library", FAXBRIDGE_VERSION},
  };
}

}  // namespace faxbridge_cli
