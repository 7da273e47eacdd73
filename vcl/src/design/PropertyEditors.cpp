/*
 * Turns published property values into editable text and back, for one component or several
 * selected together. The TPropertyEditor base holds the components and the property descriptor,
 * checks them once on construction, and offers typed reads and writes that go through the
 * descriptor's accessors. Derived editors build GetValue and SetValue on those helpers: reads show
 * the first component's value, while writes go to each component whose value differs. Text that
 * cannot be parsed ends in InvalidValue, which throws before anything is written. TClassProperty
 * instead opens up an object's own properties by creating further editors through the designer
 * registry.
 */
#include <algorithm>
#include <charconv>

#include <vcl/DesignEditors.h>

namespace vcl {

// These records are constant-initialised, so their addresses and contents can be used by
// registrations that run during static initialisation. The second field links each editor class to
// its parent, and the third is the function that creates an instance.
constinit const TPropertyEditorClassInfo TPropertyEditor::StaticClassInfo{
    "TPropertyEditor", nullptr, NewPropertyEditorOf<TPropertyEditor>};
constinit const TPropertyEditorClassInfo TStringProperty::StaticClassInfo{
    "TStringProperty", &TPropertyEditor::StaticClassInfo, NewPropertyEditorOf<TStringProperty>};
constinit const TPropertyEditorClassInfo TOrdinalProperty::StaticClassInfo{
    "TOrdinalProperty", &TPropertyEditor::StaticClassInfo, NewPropertyEditorOf<TOrdinalProperty>};
constinit const TPropertyEditorClassInfo TIntegerProperty::StaticClassInfo{
    "TIntegerProperty", &TOrdinalProperty::StaticClassInfo, NewPropertyEditorOf<TIntegerProperty>};
constinit const TPropertyEditorClassInfo TEnumProperty::StaticClassInfo{
    "TEnumProperty", &TOrdinalProperty::StaticClassInfo, NewPropertyEditorOf<TEnumProperty>};
constinit const TPropertyEditorClassInfo TSetProperty::StaticClassInfo{
    "TSetProperty", &TOrdinalProperty::StaticClassInfo, NewPropertyEditorOf<TSetProperty>};
constinit const TPropertyEditorClassInfo TStringsProperty::StaticClassInfo{
    "TStringsProperty", &TPropertyEditor::StaticClassInfo, NewPropertyEditorOf<TStringsProperty>};
constinit const TPropertyEditorClassInfo TClassProperty::StaticClassInfo{
    "TClassProperty", &TPropertyEditor::StaticClassInfo, NewPropertyEditorOf<TClassProperty>};

namespace {
const char* KindName(TTypeKind kind) {
  switch (kind) {
    case TTypeKind::Integer:
      return "an integer";
    case TTypeKind::Enumeration:
      return "an enumeration";
    case TTypeKind::String:
      return "a string";
    case TTypeKind::Class:
      return "an object";
    case TTypeKind::Method:
      return "an event";
    case TTypeKind::Set:
      return "a set";
  }
  return "another kind";
}
}  // namespace

// TPropertyEditor

TPropertyEditor::TPropertyEditor(const TPersistentList& components, const TPropInfo& prop)
    : components_(components), prop_(prop) {
  // Later code counts on at least one component, for example when it reads index 0 for the
  // displayed value.
  if (components_.empty())
    throw EPropertyError(AnsiString("An editor of ") + prop.Name + " needs a component");
  for (const TPersistent* c : components_) {
    if (c == nullptr)
      throw EPropertyError(AnsiString("An editor of ") + prop.Name + " got a null component");
    // Each component must resolve the name to this very descriptor. The accessors in prop_ are
    // then applied to all of them, which would be wrong for a class with its own property of the
    // same name.
    if (vcl::GetPropInfo(c->ClassInfo(), prop.Name) != &prop)
      throw EPropertyError(AnsiString(c->ClassName()) + " has no published property " + prop.Name);
  }
}

void TPropertyEditor::Activate() {}

// The base cannot compare values, so it claims equality only for a single component. Editors that
// can read their values override this.
bool TPropertyEditor::AllEqual() { return PropCount() == 1; }

bool TPropertyEditor::AutoFill() { return true; }

// Steps to the next listed value and wraps at the end. With the values Left and Right, Right is at
// index 1, so (1 + 1) % 2 gives 0 and Left is set. A current value that is not in the list leads
// to the first entry.
void TPropertyEditor::Edit() {
  std::vector<AnsiString> values;
  GetValues([&values](const AnsiString& value) { values.push_back(value); });
  // Ends here for editors that list no values, which also keeps the modulo below from dividing by
  // zero.
  if (values.empty()) return;
  // The order of stepping must follow the sorted list, not the declaration order, when the editor
  // asks for sorting.
  if (GetAttributes().Contains(TPropertyAttribute::paSortList))
    std::stable_sort(values.begin(), values.end());
  const auto current = std::find(values.begin(), values.end(), GetValue());
  const size_t next = current == values.end()
                          ? 0
                          : (static_cast<size_t>(current - values.begin()) + 1) % values.size();
  SetValue(values[next]);
}

TPropertyAttributes TPropertyEditor::GetAttributes() {
  return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paRevertable};
}

int TPropertyEditor::GetEditLimit() { return 255; }

AnsiString TPropertyEditor::GetName() { return prop_.Name; }

void TPropertyEditor::GetProperties(const TGetPropProc& /*proc*/) {}

AnsiString TPropertyEditor::GetValue() { return {}; }

void TPropertyEditor::GetValues(const TGetStrProc& /*proc*/) {}

void TPropertyEditor::Initialize() {}

// Editors that accept text must override this; the base refuses any value.
void TPropertyEditor::SetValue(const AnsiString& /*value*/) {
  throw EPropertyError(AnsiString("Property ") + prop_.Name + " cannot be set as text");
}

TPersistent* TPropertyEditor::GetComponent(int index) const {
  if (index < 0 || index >= PropCount())
    throw EPropertyError("Component index out of bounds (" + IntToStr(index) + ")");
  return components_[static_cast<size_t>(index)];
}

// Guards the string accessors, so a mismatched editor class gets an exception naming the expected
// kind.
void TPropertyEditor::CheckKind(TTypeKind kind) const {
  if (prop_.Kind != kind)
    throw EPropertyError(AnsiString("Property ") + prop_.Name + " is not " + KindName(kind));
}

AnsiString TPropertyEditor::GetStrValue() const { return GetStrValueAt(0); }

AnsiString TPropertyEditor::GetStrValueAt(int index) const {
  CheckKind(TTypeKind::String);
  return prop_.GetStr(*GetComponent(index));
}

void TPropertyEditor::SetStrValue(const AnsiString& value) {
  CheckKind(TTypeKind::String);
  // Components that already hold the value are skipped, so their setters do not run needlessly.
  for (TPersistent* c : components_)
    if (prop_.GetStr(*c) != value) prop_.SetStr(*c, value);
}

std::int64_t TPropertyEditor::GetOrdValue() const { return GetOrdValueAt(0); }

std::int64_t TPropertyEditor::GetOrdValueAt(int index) const {
  // Tests for the accessor rather than the kind, because integers, enumerations and sets share
  // this path.
  if (prop_.GetOrd == nullptr)
    throw EPropertyError(AnsiString("Property ") + prop_.Name + " is not an ordinal");
  return prop_.GetOrd(*GetComponent(index));
}

void TPropertyEditor::SetOrdValue(std::int64_t value) {
  if (prop_.SetOrd == nullptr)
    throw EPropertyError(AnsiString("Property ") + prop_.Name + " is not an ordinal");
  for (TPersistent* c : components_)
    if (prop_.GetOrd(*c) != value) prop_.SetOrd(*c, value);
}

// Always throws, so callers rely on it not returning: the code after a failed check assumes valid
// input.
void TPropertyEditor::InvalidValue(const AnsiString& text) const {
  throw EPropertyError("Invalid property value \"" + text + "\" for " + prop_.Name);
}

// TStringProperty

bool TStringProperty::AllEqual() {
  // Compares each further component with the first; a single component skips the loop and counts
  // as equal.
  for (int i = 1; i < PropCount(); ++i)
    if (GetStrValueAt(i) != GetStrValue()) return false;
  return true;
}

int TStringProperty::GetEditLimit() { return 0; }

AnsiString TStringProperty::GetValue() { return GetStrValue(); }

void TStringProperty::SetValue(const AnsiString& value) { SetStrValue(value); }

// TOrdinalProperty

bool TOrdinalProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (GetOrdValueAt(i) != GetOrdValue()) return false;
  return true;
}

// TIntegerProperty

AnsiString TIntegerProperty::GetValue() { return IntToStr(GetOrdValue()); }

void TIntegerProperty::SetValue(const AnsiString& value) {
  std::int64_t number = 0;
  const char* end = value.data() + value.size();
  const char* first = value.data();
  // from_chars does not accept a leading plus sign, so it is stepped over here.
  if (first != end && *first == '+') ++first;
  const auto [stop, error] = std::from_chars(first, end, number);
  // Requiring stop to equal end rejects trailing characters, so "12x" fails although 12 was
  // parsed. A number too large for 64 bits is reported through error, and the range limits from
  // the descriptor are inclusive.
  if (value.empty() || error != std::errc() || stop != end || number < GetPropInfo().MinValue ||
      number > GetPropInfo().MaxValue)
    InvalidValue(value);
  SetOrdValue(number);
}

// TEnumProperty

TPropertyAttributes TEnumProperty::GetAttributes() {
  return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paValueList,
          TPropertyAttribute::paSortList, TPropertyAttribute::paRevertable};
}

AnsiString TEnumProperty::GetValue() {
  const std::int64_t ordinal = GetOrdValue();
  const auto& names = GetPropInfo().EnumType->Names;
  // The ordinal is tested for a negative value before the cast to unsigned. An ordinal without a
  // name is shown as its number.
  if (ordinal >= 0 && static_cast<std::uint64_t>(ordinal) < names.size())
    return names[static_cast<size_t>(ordinal)];
  return IntToStr(ordinal);
}

void TEnumProperty::GetValues(const TGetStrProc& proc) {
  for (const char* name : GetPropInfo().EnumType->Names) proc(name);
}

void TEnumProperty::SetValue(const AnsiString& value) {
  const auto& names = GetPropInfo().EnumType->Names;
  // The position in Names is the ordinal that gets stored. Case is ignored, and the first match
  // wins.
  for (size_t i = 0; i < names.size(); ++i)
    if (LowerCase(names[i]) == LowerCase(value)) return SetOrdValue(static_cast<std::int64_t>(i));
  InvalidValue(value);
}

// TSetProperty

AnsiString TSetProperty::GetValue() {
  // Bit n of the ordinal stands for element n. With the names A, B and C, the value 5 has bits 0
  // and 2 set and becomes "[A,C]".
  const auto mask = static_cast<std::uint64_t>(GetOrdValue());
  const auto& names = GetPropInfo().SetType->ElementType->Names;
  AnsiString text = "[";
  for (int ordinal = 0; ordinal < kMaxSetElements; ++ordinal) {
    if ((mask & (std::uint64_t{1} << ordinal)) == 0) continue;
    // A length above 1 means that something already follows the opening bracket, so a comma is
    // due.
    if (text.size() > 1) text += ',';
    text += static_cast<size_t>(ordinal) < names.size() ? AnsiString(names[ordinal])
                                                        : IntToStr(ordinal);
  }
  return text + "]";
}

void TSetProperty::SetValue(const AnsiString& value) {
  const auto& names = GetPropInfo().SetType->ElementType->Names;
  // The length test comes first because front and back need a non-empty string, and the substr
  // below subtracts 2 from the size.
  if (value.size() < 2 || value.front() != '[' || value.back() != ']') InvalidValue(value);
  const AnsiString inside = value.substr(1, value.size() - 2);
  auto trimmed = [](const AnsiString& s) {
    const size_t first = s.find_first_not_of(' ');
    return first == AnsiString::npos ? AnsiString()
                                     : s.substr(first, s.find_last_not_of(' ') - first + 1);
  };
  std::uint64_t mask = 0;
  // "[]" and "[ ]" both skip the loop and store an empty set.
  if (!trimmed(inside).empty()) {
    for (size_t start = 0;;) {
      const size_t comma = inside.find(',', start);
      const AnsiString name = trimmed(
          inside.substr(start, comma == AnsiString::npos ? AnsiString::npos : comma - start));
      const auto found = std::find_if(names.begin(), names.end(), [&](const char* n) {
        return LowerCase(n) == LowerCase(name);
      });
      // An empty item matches no ordinary name, so "[A,]" is refused. Since the mask is stored
      // only after the loop, a bad item leaves the components unchanged.
      if (found == names.end()) InvalidValue(value);
      // Combining with OR makes a repeated name harmless and the order of names irrelevant:
      // "[C,A]" gives 4 | 1 = 5.
      mask |= std::uint64_t{1} << (found - names.begin());
      if (comma == AnsiString::npos) break;
      start = comma + 1;
    }
  }
  SetOrdValue(static_cast<std::int64_t>(mask));
}

// TStringsProperty

TStrings& TStringsProperty::Lines(int index) const {
  // The cast yields null both for an absent object and for one that is not a TStrings, so either
  // case throws.
  auto* lines = dynamic_cast<TStrings*>(GetPropInfo().GetObj(*GetComponent(index)));
  if (lines == nullptr)
    throw EPropertyError(AnsiString("Property ") + GetPropInfo().Name + " holds no string list");
  return *lines;
}

bool TStringsProperty::AllEqual() {
  for (int i = 1; i < PropCount(); ++i)
    if (Lines(i).Text() != Lines(0).Text()) return false;
  return true;
}

TPropertyAttributes TStringsProperty::GetAttributes() { return {TPropertyAttribute::paRevertable}; }

int TStringsProperty::GetEditLimit() { return 0; }

AnsiString TStringsProperty::GetValue() { return Lines(0).Text(); }

void TStringsProperty::SetValue(const AnsiString& value) {
  // Changes the text inside each existing list; the property's object itself is not replaced.
  for (int i = 0; i < PropCount(); ++i)
    if (Lines(i).Text() != value) Lines(i).SetText(value);
}

// TClassProperty

TPersistent* TClassProperty::Object(int index) const {
  return GetPropInfo().GetObj(*GetComponent(index));
}

TPropertyAttributes TClassProperty::GetAttributes() {
  return {TPropertyAttribute::paSubProperties, TPropertyAttribute::paReadOnly};
}

void TClassProperty::GetProperties(const TGetPropProc& proc) {
  TPersistentList objects;
  for (int i = 0; i < PropCount(); ++i) {
    TPersistent* object = Object(i);
    // One component without an object means no sub-properties are reported at all, since a
    // sub-editor needs an object from each component.
    if (object == nullptr) return;
    objects.push_back(object);
  }
  for (const TPropInfo* sub : GetPropList(objects.front()->ClassInfo())) {
    // Only the properties every selected object has.
    const bool shared = std::all_of(objects.begin(), objects.end(), [&](const TPersistent* o) {
      // Comparing descriptor addresses keeps out properties that merely share a name, and matches
      // the check the new editor's constructor makes.
      return vcl::GetPropInfo(o->ClassInfo(), sub->Name) == sub;
    });
    if (!shared) continue;
    // The sub-editor works on the objects held by the property, not on the selected components. It
    // may itself be a TClassProperty, which lets nested objects be opened level by level.
    const TPropertyEditorClass editor =
        DesignerRegistry().GetEditorClass(objects.front()->ClassInfo(), *sub);
    proc(editor->NewInstance(objects, *sub));
  }
}

// Shows the class name of the first component's object in parentheses, or an empty string when
// there is none.
AnsiString TClassProperty::GetValue() {
  const TPersistent* object = Object(0);
  return object == nullptr ? AnsiString() : "(" + AnsiString(object->ClassName()) + ")";
}

}  // namespace vcl
