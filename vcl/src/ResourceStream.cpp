/*
 * Finds named resources in registered tables, then in the platform's own, and streams their bytes
 * in place. Names in the tables match without regard to case, and the earliest registered match
 * wins. Tables and data are referenced, not copied, so both must outlive their use.
 */
#include <vcl/Streams.h>
#include <vcl/backend/Platform.h>

#include <optional>

namespace vcl {

namespace {
std::vector<std::span<const TResourceEntry>>& Tables() {
  static auto* tables = new std::vector<std::span<const TResourceEntry>>;
  return *tables;
}

std::optional<std::span<const std::uint8_t>> FindResourceData(const AnsiString& resName) {
  const AnsiString key = UpperCase(resName);
  for (std::span<const TResourceEntry> table : Tables())
    for (const TResourceEntry& entry : table)
      if (UpperCase(entry.Name) == key) return entry.Data;
  return platform::FindRcData(resName);
}

std::span<const std::uint8_t> ResourceData(const AnsiString& resName) {
  // The optional tells a missing resource from one that exists with no bytes.
  const std::optional<std::span<const std::uint8_t>> data = FindResourceData(resName);
  if (!data) throw EResNotFound("Resource " + resName + " not found");
  return *data;
}
}  // namespace

void RegisterResources(std::span<const TResourceEntry> table) {
  for (std::span<const TResourceEntry> known : Tables())
    if (known.data() == table.data() && known.size() == table.size()) return;
  Tables().push_back(table);
}

TResourceStream::TResourceStream(const AnsiString& resName)
    : TReadOnlyMemoryStream(ResourceData(resName)) {}

bool TResourceStream::Exists(const AnsiString& resName) {
  return FindResourceData(resName).has_value();
}

}  // namespace vcl
