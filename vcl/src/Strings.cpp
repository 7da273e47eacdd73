/*
 * Implements string lists: an abstract layer that builds its operations on Count, Strings, Insert
 * and Clear, and a vector-backed list that reports its changes. An edit outside a bracket raises
 * OnChanging before and OnChange after. Inside a bracket single edits are silent, and the
 * outermost bracket raises each event once, even if nothing was edited.
 */
#include <vcl/Classes.h>
#include <vcl/UpdateBracket.h>

#include <utility>

namespace vcl {

constinit const TClassInfo TStrings::StaticClassInfo{"TStrings", &TPersistent::StaticClassInfo, {}};
constinit const TClassInfo TStringList::StaticClassInfo{
    "TStringList", &TStrings::StaticClassInfo, {}};

int TStrings::Add(const AnsiString& value) {
  const int index = Count();
  Insert(index, value);
  return index;
}

int TStrings::Add(AnsiString&& value) {
  const int index = Count();
  Insert(index, std::move(value));
  return index;
}

void TStrings::Insert(int index, AnsiString&& value) {
  // The fallback copies; a list that can take over the string's storage overrides this, as
  // TStringList does.
  Insert(index, static_cast<const AnsiString&>(value));
}

int TStrings::IndexOf(const AnsiString& value) const {
  for (int i = 0; i < Count(); ++i)
    if (Strings(i) == value) return i;
  return -1;
}

void TStrings::Assign(const TStrings& source) {
  if (&source == this) return;
  InUpdateBracket(*this, [&] {
    Clear();
    for (int i = 0; i < source.Count(); ++i) Add(source.Strings(i));
  });
}

AnsiString TStrings::Text() const {
  size_t size = 0;
  // The 2 is for the line break that follows each string, the last included: "a" and "b" give the
  // 6 bytes "a\r\nb\r\n".
  for (int i = 0; i < Count(); ++i) size += Strings(i).size() + 2;
  AnsiString text;
  text.reserve(size);
  for (int i = 0; i < Count(); ++i) {
    text += Strings(i);
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(const AnsiString& text) {
  InUpdateBracket(*this, [&] {
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find_first_of("\r\n", pos);
      if (end == AnsiString::npos) end = text.size();
      Add(text.substr(pos, end - pos));
      pos = end;
      // CR, LF and CR LF each end one line: "a\r\n\nb" gives "a", "" and "b". A break at the very
      // end adds no empty string, so what Text writes reads back with the same count.
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    }
  });
}

void TStrings::BeginUpdate() {
  // Notified before counting: if this throws, the count is still 0 and no bracket is left open.
  if (update_count_ == 0) SetUpdateState(true);
  ++update_count_;
}

void TStrings::EndUpdate() {
  if (update_count_ == 0) return;
  // Counted down before notifying, so the bracket is closed even when OnChange throws. An
  // EndUpdate without a BeginUpdate is ignored above.
  if (--update_count_ == 0) SetUpdateState(false);
}

const AnsiString& TStringList::Strings(int index) const {
  CheckIndex(index, Count() - 1);
  return items_[static_cast<size_t>(index)];
}

void TStringList::SetStrings(int index, const AnsiString& value) {
  CheckIndex(index, Count() - 1);
  Changing();
  items_[static_cast<size_t>(index)] = value;
  Changed();
}

void TStringList::Insert(int index, const AnsiString& value) {
  // Count() itself is allowed here and appends. The index is checked before Changing, so a bad one
  // raises no event.
  CheckIndex(index, Count());
  Changing();
  items_.insert(items_.begin() + index, value);
  Changed();
}

void TStringList::Insert(int index, AnsiString&& value) {
  CheckIndex(index, Count());
  Changing();
  items_.insert(items_.begin() + index, std::move(value));
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count() - 1);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list raises no events.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

void TStringList::Assign(const TStrings& source) {
  if (&source == this) return;
  // Copy first, so that a failing copy leaves this list as it was.
  std::vector<AnsiString> copy;
  copy.reserve(static_cast<size_t>(source.Count()));
  for (int i = 0; i < source.Count(); ++i) copy.push_back(source.Strings(i));
  InUpdateBracket(*this, [&] {
    Changing();
    items_ = std::move(copy);
    Changed();
  });
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) {
    if (OnChanging) OnChanging(this);
  } else {
    if (OnChange) OnChange(this);
  }
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::CheckIndex(int index, int limit) const {
  // The limit is inclusive. For an empty list Count() - 1 is -1, so reading, replacing or deleting
  // throws at whatever index.
  if (index < 0 || index > limit)
    throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

}  // namespace vcl
