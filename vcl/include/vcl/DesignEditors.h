// Property editors: how the designer's property list shows and changes one property of the
// selected components.
#pragma once

#include <cstdint>
#include <memory>

#include <vcl/Classes.h>
#include <vcl/DesignIntf.h>

namespace vcl {

class EPropertyError : public Exception {
 public:
  using Exception::Exception;
};

// The base of all editors: bound to one published property of one or more components.
class TPropertyEditor {
 public:
  static const TPropertyEditorClassInfo StaticClassInfo;

  // components holds one or more objects whose class publishes prop.
  TPropertyEditor(const TPersistentList& components, const TPropInfo& prop);
  virtual ~TPropertyEditor() = default;
  TPropertyEditor(const TPropertyEditor&) = delete;
  TPropertyEditor& operator=(const TPropertyEditor&) = delete;

  // When the property's line is selected; nothing here.
  virtual void Activate();
  // Whether every component has the same value; here, whether there is only one.
  virtual bool AllEqual();
  // Whether typed text is completed from GetValues' list; true here.
  virtual bool AutoFill();
  // Sets the value after the current one among those GetValues gives (the first when the
  // current one is not among them); changes nothing when it gives none.
  virtual void Edit();
  // {paMultiSelect, paRevertable} here.
  virtual TPropertyAttributes GetAttributes();
  // The most characters the designer lets be typed, 0 for no limit; 255 here.
  virtual int GetEditLimit();
  // The property's name.
  virtual AnsiString GetName();
  // Hands an editor for each sub-property to proc; none here.
  virtual void GetProperties(const TGetPropProc& proc);
  // The value as text, of the first component; empty here.
  virtual AnsiString GetValue();
  // Hands each value to choose from to proc; none here.
  virtual void GetValues(const TGetStrProc& proc);
  // After the editor is made, before it is shown; nothing here.
  virtual void Initialize();
  // Sets the value from text on every component; EPropertyError here (no text form).
  virtual void SetValue(const AnsiString& value);

  // How many components the editor edits.
  int PropCount() const { return static_cast<int>(components_.size()); }
  // The component at index.
  TPersistent* GetComponent(int index) const;
  // The property it edits.
  const TPropInfo& GetPropInfo() const { return prop_; }

 protected:
  // The string value of the first component.
  AnsiString GetStrValue() const;
  // The string value of the component at index.
  AnsiString GetStrValueAt(int index) const;
  // Writes only where the value differs.
  void SetStrValue(const AnsiString& value);
  // The ordinal value of the first component.
  std::int64_t GetOrdValue() const;
  // The ordinal value of the component at index.
  std::int64_t GetOrdValueAt(int index) const;
  // Sets the ordinal value on every component where it differs.
  void SetOrdValue(std::int64_t value);
  // "Invalid property value" naming the property.
  [[noreturn]] void InvalidValue(const AnsiString& text) const;

 private:
  void CheckKind(TTypeKind kind) const;

  TPersistentList components_;
  const TPropInfo& prop_;
};

// Strings: the text as it stands.
class TStringProperty : public TPropertyEditor {
 public:
  static const TPropertyEditorClassInfo StaticClassInfo;
  using TPropertyEditor::TPropertyEditor;

  // Whether every component holds the same text.
  bool AllEqual() override;
  // 0: an AnsiString has no limit of its own.
  int GetEditLimit() override;
  AnsiString GetValue() override;
  void SetValue(const AnsiString& value) override;
};

// Ordinals: numbers, enumerations and sets, compared by their ordinal value.
class TOrdinalProperty : public TPropertyEditor {
 public:
  static const TPropertyEditorClassInfo StaticClassInfo;
  using TPropertyEditor::TPropertyEditor;

  // Whether every component holds the same value.
  bool AllEqual() override;
};

// Whole numbers in decimal, within the range of the property's type.
class TIntegerProperty : public TOrdinalProperty {
 public:
  static const TPropertyEditorClassInfo StaticClassInfo;
  using TOrdinalProperty::TOrdinalProperty;

  AnsiString GetValue() override;
  void SetValue(const AnsiString& value) override;
};

// Enumerations, Booleans included: chosen by identifier from a sorted list.
class TEnumProperty : public TOrdinalProperty {
 public:
  static const TPropertyEditorClassInfo StaticClassInfo;
  using TOrdinalProperty::TOrdinalProperty;

  // {paMultiSelect, paValueList, paSortList, paRevertable}
  TPropertyAttributes GetAttributes() override;
  // The identifier; the number for an ordinal without one.
  AnsiString GetValue() override;
  // The identifiers in ordinal order.
  void GetValues(const TGetStrProc& proc) override;
  // An identifier, compared case-insensitively.
  void SetValue(const AnsiString& value) override;
};

// Sets: the elements' identifiers in ordinal order, in brackets and separated by commas:
// "[Red,Blue]", "[]" for the empty set.
class TSetProperty : public TOrdinalProperty {
 public:
  static const TPropertyEditorClassInfo StaticClassInfo;
  using TOrdinalProperty::TOrdinalProperty;

  // An element without an identifier shows as its ordinal.
  AnsiString GetValue() override;
  // Identifiers compared case-insensitively, spaces around them allowed; brackets required.
  void SetValue(const AnsiString& value) override;
};

// String lists: the lines as one text, every line followed by CR LF; setting it replaces the
// lines (a line ends at CR, LF or CR LF).
class TStringsProperty : public TPropertyEditor {
 public:
  static const TPropertyEditorClassInfo StaticClassInfo;
  using TPropertyEditor::TPropertyEditor;

  bool AllEqual() override;
  // {paRevertable}: one list at a time.
  TPropertyAttributes GetAttributes() override;
  int GetEditLimit() override;
  AnsiString GetValue() override;
  void SetValue(const AnsiString& value) override;

 private:
  TStrings& Lines(int index) const;
};

// Other owned objects: shown as "(TClassName)", edited through their own published properties.
class TClassProperty : public TPropertyEditor {
 public:
  static const TPropertyEditorClassInfo StaticClassInfo;
  using TPropertyEditor::TPropertyEditor;

  // {paSubProperties, paReadOnly}
  TPropertyAttributes GetAttributes() override;
  void GetProperties(const TGetPropProc& proc) override;
  AnsiString GetValue() override;

 private:
  TPersistent* Object(int index) const;
};

}  // namespace vcl
