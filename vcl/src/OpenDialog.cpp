/*
 * Shows a file-open dialog through an installed handler or, when there is none, the platform's
 * own. Both yield a path or nothing, and only a path changes the stored file name. The filter is
 * kept as one string and split only on request, so a malformed one is reported by Filters, not
 * when it is set.
 */
#include <vcl/Dialogs.h>
#include <vcl/backend/Platform.h>

namespace vcl {

namespace {
// Made on first use and never destroyed: nothing runs at start-up or exit.
TOpenDialogHandler& InstalledHandler() {
  static auto* const handler = new TOpenDialogHandler;
  return *handler;
}

constexpr TPropInfo kOpenDialogProperties[] = {
    StringProperty<&TOpenDialog::FileName, &TOpenDialog::SetFileName>("FileName"),
    StringProperty<&TOpenDialog::Filter, &TOpenDialog::SetFilter>("Filter"),
};
}  // namespace

constinit const TClassInfo TOpenDialog::StaticClassInfo{
    "TOpenDialog", &TComponent::StaticClassInfo, kOpenDialogProperties,
    [](TComponent* owner) -> TComponent* { return new TOpenDialog(owner); }};

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

std::vector<TFileFilter> TOpenDialog::Filters() const {
  std::vector<TFileFilter> filters;
  if (filter_.empty()) return filters;
  std::vector<AnsiString> items;
  for (size_t start = 0;;) {
    const size_t bar = filter_.find('|', start);
    items.push_back(
        filter_.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
    if (bar == AnsiString::npos) break;
    start = bar + 1;
  }
  // Items pair up as name and pattern: "Text|*.txt|All|*.*" gives four items and two filters. A
  // closing bar adds an empty item, so "Text|*.txt|" has three and throws.
  if (items.size() % 2 != 0)
    throw EInvalidFilter("Filter \"" + filter_ + "\": \"" + items.back() + "\" has no pattern");
  for (size_t i = 0; i < items.size(); i += 2) filters.push_back({items[i], items[i + 1]});
  return filters;
}

bool TOpenDialog::Execute() {
  // A copy: the handler may install another while it runs.
  const TOpenDialogHandler handler = InstalledHandler();
  const std::optional<AnsiString> chosen =
      handler ? handler(*this) : platform::ExecuteOpenDialog(*this);
  if (!chosen) return false;
  file_name_ = *chosen;
  return true;
}

// An empty handler brings the platform's dialog back.
void SetOpenDialogHandler(TOpenDialogHandler handler) { InstalledHandler() = std::move(handler); }

}  // namespace vcl
