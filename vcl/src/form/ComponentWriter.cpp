/*
 * Turns a component and its children into a TFormObject tree. TComponentWriter walks the published
 * properties of each object, then lets the object's DefineProperties add further ones through a
 * TWriter. Both work on the same TState, which says where properties go and collects the value
 * being defined. That state is set again for each object, so the order of the steps matters.
 */
#include "ComponentForm.h"

namespace vcl {

struct TWriter::TState {
  // The component the whole write started from. It is handed to GetChildren at each level, and
  // event handlers must belong to it.
  const TComponent* Root = nullptr;
  // Where the properties of the object being written go, and the prefix of their names.
  std::vector<form::TFormProperty>* Properties = nullptr;
  // Empty for the component itself, and for example "Font." while a sub-object called Font is
  // written.
  AnsiString Prefix;
  // The values of the property being defined, and the lists open in it.
  std::vector<form::TFormValue> Values;
  // The innermost open list is last, so nested lists close in reverse order.
  std::vector<std::vector<form::TFormValue>> Lists;

  // Puts a value in the innermost open list, or among the property's own values when no list is
  // open.
  void Emit(form::TFormValue value) {
    (Lists.empty() ? Values : Lists.back()).push_back(std::move(value));
  }
};

// Runs the callback and stores the one value it leaves. WriteListBegin, two WriteInteger calls and
// WriteListEnd count as one value, a list of two. A list left open, no value or a second value is
// an error.
void TWriter::DefineProperty(const AnsiString& name, const TReaderProc&, const TWriterProc& write,
                             bool hasData) {
  if (!hasData || !write) return;
  const AnsiString full = state_.Prefix + name;
  // The moved-from value of the previous property is still an element of Values. Without this the
  // next property would count two values and fail.
  state_.Values.clear();
  state_.Lists.clear();
  write(*this);
  if (!state_.Lists.empty() || state_.Values.size() != 1)
    throw EWriteError("Error writing " + full + ": it must write exactly one value");
  state_.Properties->push_back({full, {}, std::move(state_.Values.front())});
}

const TComponent* TWriter::Root() const { return state_.Root; }

void TWriter::WriteListBegin() { state_.Lists.emplace_back(); }

void TWriter::WriteListEnd() {
  if (state_.Lists.empty()) throw EWriteError("WriteListEnd without WriteListBegin");
  form::TFormValue list;
  list.Type = TValueType::vaList;
  list.List = std::move(state_.Lists.back());
  // The list must be closed before Emit, which would otherwise put the value into the list it came
  // from.
  state_.Lists.pop_back();
  state_.Emit(std::move(list));
}

void TWriter::WriteString(const AnsiString& value) { state_.Emit(form::StringValue(value)); }
void TWriter::WriteInteger(std::int64_t value) { state_.Emit(form::IntegerValue(value)); }
// IdentValue turns these words into the Boolean tags, not into identifiers.
void TWriter::WriteBoolean(bool value) { state_.Emit(form::IdentValue(value ? "True" : "False")); }
void TWriter::WriteIdent(const AnsiString& value) { state_.Emit(form::IdentValue(value)); }

namespace form {

namespace {

class TComponentWriter {
 public:
  explicit TComponentWriter(const TComponent& root) { state_.Root = &root; }

  TFormObject WriteObject(const TComponent& component) {
    TFormObject object;
    object.ClassName = component.ClassName();
    object.Name = component.Name();
    WriteProperties(component, "", object.Properties);
    // The object's own properties are finished by now. The recursion points the shared state at
    // the child's properties, so the two steps cannot be interleaved.
    component.GetChildren(
        [&](TComponent* child) { object.Children.push_back(WriteObject(*child)); }, state_.Root);
    return object;
  }

 private:
  [[noreturn]] static void Fail(const AnsiString& property, const AnsiString& what) {
    throw EWriteError("Error writing " + property + ": " + what);
  }

  static void Add(std::vector<TFormProperty>& out, const AnsiString& name, TFormValue value) {
    out.push_back({name, {}, std::move(value)});
  }

  static TFormValue IntegerOrIdent(const TPropInfo& p, std::int64_t v) {
    // The first name with this value wins, and a value without a name is stored as a number.
    for (const TIdentMapEntry& ident : p.Idents)
      if (ident.Value == v) return IdentValue(ident.Name);
    return IntegerValue(v);
  }

  // A property without a declared default is written whatever its value, zero included.
  static bool IsDefault(const TPropInfo& p, std::int64_t v) {
    return p.HasDefault && v == p.Default;
  }

  // The elements of the mask, in ordinal order.
  static TFormValue SetElements(const TPropInfo& p, const AnsiString& name, std::uint64_t mask) {
    TFormValue set;
    set.Type = TValueType::vaSet;
    const TEnumTypeInfo& type = *p.SetType->ElementType;
    // Bit i stands for ordinal i, so the mask 5 gives the names with ordinals 0 and 2. A zero mask
    // gives an empty set, which is still a value.
    for (size_t i = 0; i < static_cast<size_t>(kMaxSetElements); ++i) {
      if (((mask >> i) & 1) == 0) continue;
      if (i >= type.Names.size())
        Fail(name, "the set holds the ordinal " + IntToStr(static_cast<std::int64_t>(i)) +
                       ", which is not a value of " + type.Name);
      set.Set.emplace_back(type.Names[i]);
    }
    return set;
  }

  // Published properties in declaration order (the VCL leaves out an empty string, an ordinal or
  // set equal to its declared default and an unassigned event), then the defined ones.
  void WriteProperties(const TPersistent& object, const AnsiString& prefix,
                       std::vector<TFormProperty>& out) {
    for (const TPropInfo* p : GetPropList(object.ClassInfo())) {
      if (!p->Stored) continue;
      const AnsiString name = prefix + p->Name;
      switch (p->Kind) {
        case TTypeKind::Integer: {
          const std::int64_t v = p->GetOrd(object);
          if (!IsDefault(*p, v)) Add(out, name, IntegerOrIdent(*p, v));
          break;
        }
        case TTypeKind::Enumeration: {
          const std::int64_t v = p->GetOrd(object);
          if (IsDefault(*p, v)) break;
          // The range is checked before v serves as an index into Names.
          if (v < 0 || v >= static_cast<std::int64_t>(p->EnumType->Names.size()))
            Fail(name, IntToStr(v) + " is not a value of " + p->EnumType->Name);
          Add(out, name, IdentValue(p->EnumType->Names[static_cast<size_t>(v)]));
          break;
        }
        case TTypeKind::String: {
          AnsiString v = p->GetStr(object);
          if (!v.empty()) Add(out, name, StringValue(v));
          break;
        }
        // A sub-object gets no node of its own. Its properties join the same list under dotted
        // names, such as Font.Size, and a null one adds nothing.
        case TTypeKind::Class:
          // Writing only reads, but GetObj also serves the reader.
          if (TPersistent* sub = p->GetObj(const_cast<TPersistent&>(object)))
            WriteProperties(*sub, name + ".", out);
          break;
        case TTypeKind::Method: {
          const TMethod m = p->GetMethod(object);
          if (!m) break;
          // The stored form holds just the method's name, with no room for the object it belongs
          // to, so that object has to be the root.
          if (m.Data != static_cast<const TObject*>(state_.Root))
            Fail(name, AnsiString("it calls ") + m.Code->Name +
                           " of an object other than the stored root, which cannot be stored");
          Add(out, name, IdentValue(m.Code->Name));
          break;
        }
        case TTypeKind::Set: {
          const std::int64_t v = p->GetOrd(object);
          if (!IsDefault(*p, v))
            Add(out, name, SetElements(*p, name, static_cast<std::uint64_t>(v)));
          break;
        }
      }
    }
    // This is set after the loop because a nested WriteProperties call leaves the sub-object's
    // prefix behind. Set earlier, it would give the defined properties a wrong name.
    state_.Properties = &out;
    state_.Prefix = prefix;
    TWriter writer(state_);
    // DefineProperties is shared with the reader, so it is not const; writing changes nothing.
    const_cast<TPersistent&>(object).DefineProperties(writer);
  }

  TWriter::TState state_;
};

}  // namespace

TFormObject FormOfComponent(const TComponent& root) {
  return TComponentWriter(root).WriteObject(root);
}

}  // namespace form

}  // namespace vcl
