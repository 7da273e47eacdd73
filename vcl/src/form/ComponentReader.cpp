/*
 * Turns a parsed form into live components by looking up its classes and properties in the
 * run-time tables. ReadComponentFromForm tries the form on a fresh component, checks the names
 * against the real instance and only then loads into it. TComponentReader walks the objects depth
 * first, properties before children. A property missing from the tables is offered to the object's
 * DefineProperties through a TReader, which works on the same TState as the walker. Value errors
 * travel as TValueError until ReadProperty adds the property's name and the place.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "../ComponentAccess.h"
#include "../Identifiers.h"
#include "ComponentForm.h"

namespace vcl {

namespace {
// A value that does not fit where it is read; the reader adds the property and throws.
struct TValueError {
  // May be left empty when the thrower knows no place; ReadProperty then reports the place of the
  // property's value.
  form::TFormPlace Place;
  AnsiString What;
};

AnsiString Expected(const AnsiString& what, const form::TFormValue& v) {
  return "expected " + what + ", found " + form::DescribeType(v.Type);
}

// An 8-bit string; a wide one must hold only characters up to 255.
AnsiString NarrowString(const form::TFormValue& v) {
  // Narrow strings are returned byte for byte. The wide and UTF-8 forms both become UTF-16 units
  // first, so that one loop below can check them.
  std::u16string units;
  switch (v.Type) {
    case TValueType::vaString:
    case TValueType::vaLString:
      return v.Bytes;
    case TValueType::vaWString:
      units = v.Wide;
      break;
    case TValueType::vaUTF8String:
      if (auto decoded = form::DecodeUtf8(v.Bytes)) {
        units = std::move(*decoded);
        break;
      }
      throw TValueError{v.Place, "the UTF-8 string is malformed"};
    default:
      throw TValueError{v.Place, Expected("a string", v)};
  }
  AnsiString bytes(units.size(), '\0');
  for (size_t i = 0; i < units.size(); ++i) {
    // One unit becomes one byte: U+00E9 gives the byte 0xE9, while U+20AC is refused as #8364.
    // Surrogates are above 0xFF too, so characters outside the basic plane are refused as well.
    if (units[i] > 0xFF)
      throw TValueError{v.Place, "the string holds the character #" + IntToStr(units[i]) +
                                     ", which an 8-bit string cannot"};
    bytes[i] = static_cast<char>(units[i]);
  }
  return bytes;
}

// TComponent's Name, which the forms store in an object's header and so in at most
// form::kMaxNameLength bytes.
bool IsComponentName(const TPropInfo& info) {
  // Compares addresses of table entries, not names: another class's own property called Name does
  // not match.
  return &info == GetPropInfo(TComponent::StaticClassInfo, "Name");
}
}  // namespace

struct TReader::TState {
  TComponent* Root = nullptr;
  // The value of the property being read, until it is taken, and the lists open in it.
  const form::TFormValue* Pending = nullptr;
  // Next is the index of the value to be taken next, and equals the list's size at its end. List
  // points into the parsed form, which must stay alive and unchanged during the read.
  struct TCursor {
    const form::TFormValue* List;
    size_t Next;
  };
  std::vector<TCursor> Lists;
  // The defined property looked for, and whether its owner defined it.
  AnsiString Wanted;
  bool Found = false;

  // Looks only at the innermost open list. At its end the result is null even if an outer list has
  // more, so a list must be closed before reading goes on outside it.
  const form::TFormValue* Peek() const {
    if (!Lists.empty()) {
      const TCursor& top = Lists.back();
      return top.Next < top.List->List.size() ? &top.List->List[top.Next] : nullptr;
    }
    return Pending;
  }

  const form::TFormValue& Take() {
    const form::TFormValue* v = Peek();
    if (v == nullptr) {
      if (!Lists.empty())
        throw TValueError{Lists.back().List->Place, "the list has no more values"};
      throw TValueError{{}, "the property has no more values"};
    }
    // The single value of a property can be taken once; inside a list the cursor moves on instead.
    // ReadDefinedProperty later takes a null Pending as the sign that the value was used.
    if (Lists.empty())
      Pending = nullptr;
    else
      ++Lists.back().Next;
    return *v;
  }
};

void TReader::DefineProperty(const AnsiString& name, const TReaderProc& read, const TWriterProc&,
                             bool) {
  // DefineProperties offers its definitions one after another; only the first with the wanted name
  // and a read procedure is run, and the rest fall through here.
  if (state_.Found || !read || !detail::SameText(name, state_.Wanted)) return;
  state_.Found = true;
  read(*this);
}

TComponent* TReader::Root() const { return state_.Root; }

TValueType TReader::NextValue() const {
  const form::TFormValue* v = state_.Peek();
  // vaNull also stands for having nothing left to read, so inside a list EndOfList is what tells
  // the two apart.
  return v != nullptr ? v->Type : TValueType::vaNull;
}

void TReader::ReadListBegin() {
  const form::TFormValue& v = state_.Take();
  if (v.Type != TValueType::vaList) throw TValueError{v.Place, Expected("a list", v)};
  // Take has already moved the outer cursor past this list, so closing it needs only a pop. With
  // the values 1, (2, 3), 4, opening the inner list leaves the outer Next at 2, and after
  // ReadListEnd the next value taken is 4.
  state_.Lists.push_back({&v, 0});
}

// False when no list is open, even if the property's value has been taken.
bool TReader::EndOfList() const { return !state_.Lists.empty() && state_.Peek() == nullptr; }

void TReader::ReadListEnd() {
  if (state_.Lists.empty()) throw TValueError{{}, "no list is being read"};
  // Values left unread are an error rather than skipped, so a reader that expects a shorter list
  // fails here.
  if (state_.Peek() != nullptr) throw TValueError{state_.Peek()->Place, "the list has more values"};
  state_.Lists.pop_back();
}

AnsiString TReader::ReadString() { return NarrowString(state_.Take()); }

std::int64_t TReader::ReadInteger() {
  const form::TFormValue& v = state_.Take();
  if (!form::IsIntegerType(v.Type)) throw TValueError{v.Place, Expected("an integer", v)};
  return v.Integer;
}

bool TReader::ReadBoolean() {
  const form::TFormValue& v = state_.Take();
  if (v.Type != TValueType::vaFalse && v.Type != TValueType::vaTrue)
    throw TValueError{v.Place, Expected("False or True", v)};
  return v.Type == TValueType::vaTrue;
}

AnsiString TReader::ReadIdent() {
  const form::TFormValue& v = state_.Take();
  // False, True, nil and Null have value types of their own and carry no identifier text, so their
  // spelling is supplied here.
  switch (v.Type) {
    case TValueType::vaIdent:
      return v.Bytes;
    case TValueType::vaFalse:
      return "False";
    case TValueType::vaTrue:
      return "True";
    case TValueType::vaNil:
      return "nil";
    case TValueType::vaNull:
      return "Null";
    default:
      throw TValueError{v.Place, Expected("an identifier", v)};
  }
}

namespace form {

namespace {

[[noreturn]] void Fail(const AnsiString& subject, const TFormPlace& place, const AnsiString& what) {
  throw EReadError("Error reading " + subject + " at " + place.Describe() + ": " + what);
}

AnsiString Subject(const TComponent& c) { return c.Name().empty() ? c.ClassName() : c.Name(); }
AnsiString Subject(const TFormObject& form) {
  return form.Name.empty() ? form.ClassName : form.Name;
}

// The registered class the object names, which must be one that can be created.
const TClassInfo& CreatableClass(const TFormObject& form) {
  // An unknown class is reported as EClassNotFound, one that is registered but has no NewInstance
  // as EReadError.
  const TClassInfo* info = GetClass(form.ClassName);
  if (info == nullptr)
    throw EClassNotFound("Error reading " + Subject(form) + " at " + form.Place.Describe() +
                         ": class " + form.ClassName + " not found");
  if (info->NewInstance == nullptr)
    Fail(Subject(form), form.Place, "class " + form.ClassName + " cannot be created by name");
  return *info;
}

// Reads one form into one root. The root is the owner of the components created, the scope in
// which inherited ones are found and the object whose methods events are bound to.
class TComponentReader {
 public:
  explicit TComponentReader(TComponent& root) { state_.Root = &root; }

  void ReadRoot(const TFormObject& form) {
    try {
      TComponent& root = *state_.Root;
      // Done before the body, so that later error messages name the root as the form does.
      if (!form.Name.empty()) Rename(root, form);
      ReadBody(root, form);
    } catch (...) {
      // Owned by the root, so deleting each one also takes it out of the root's list.
      for (auto it = created_.rbegin(); it != created_.rend(); ++it) delete *it;
      // Only created components are taken back. A new name or property values already given to the
      // root or to inherited components stay, which is why ReadComponentFromForm makes a trial
      // read first.
      throw;
    }
  }

 private:
  static void Rename(TComponent& c, const TFormObject& form) {
    try {
      c.SetName(form.Name);
    } catch (const Exception& e) {
      // SetName refuses an invalid identifier or a name already taken in the owner; the error is
      // thrown again with the object's place in the form.
      Fail(form.Name, form.Place, e.what());
    }
  }

  void ReadBody(TComponent& component, const TFormObject& form) {
    // The subject is worked out anew for each property, since a Name property may have just
    // renamed the component.
    for (const TFormProperty& p : form.Properties) ReadProperty(component, Subject(component), p);
    if (!form.Children.empty()) {  // the root owns them all: room for them at once
      detail::TComponentAccess::ReserveComponents(*state_.Root, form.Children.size());
      // Growth at least doubles the capacity, so many small groups of children do not each cause a
      // reallocation. With 3 entries in room for 4 and 2 children to come, 2 is more than the 1
      // free, and the room becomes max(5, 8) = 8.
      if (form.Children.size() > created_.capacity() - created_.size())
        created_.reserve(std::max(created_.size() + form.Children.size(), 2 * created_.capacity()));
    }
    for (const TFormObject& child : form.Children) ReadChild(component, child);
  }

  void ReadChild(TComponent& parent, const TFormObject& form) {
    TComponent& root = *state_.Root;
    const AnsiString subject = Subject(form);
    if ((form.Flags & ffInline) != 0) Fail(subject, form.Place, "inline objects are not supported");
    TComponent* child = nullptr;
    if ((form.Flags & ffInherited) != 0) {
      // Searched in the root rather than the parent, because the root is the owner at every depth.
      // An object without a name finds nothing and fails below.
      child = root.FindComponent(form.Name);
      if (child == nullptr)
        Fail(subject, form.Place, "there is no inherited component of that name");
      if (!detail::SameText(child->ClassName(), form.ClassName))
        Fail(subject, form.Place,
             AnsiString("the inherited component is a ") + child->ClassName() + ", not a " +
                 form.ClassName);
    } else {
      // Owner and parent are separate: the root owns the new component however deep it is nested,
      // and the parent is set below.
      child = CreatableClass(form).NewInstance(&root);
      // Recorded before the renaming, which may throw, so that ReadRoot also deletes a component
      // whose name was refused.
      created_.push_back(child);
      Rename(*child, form);
    }
    // Comes before the body, so the child's property setters run after its parent has been set.
    child->SetParentComponent(&parent);
    ReadBody(*child, form);
  }

  void ReadProperty(TPersistent& object, const AnsiString& owner, const TFormProperty& p) {
    const AnsiString subject = owner + "." + p.Name;
    try {
      TPersistent* target = &object;
      size_t begin = 0;
      // Each part before a dot must be a property that holds an object, and the walk steps into
      // that object. For Font.Name the dot is at 4, so the part is Font, begin becomes 5 and Name
      // is left to be set on the font.
      for (size_t dot = p.Name.find('.'); dot != AnsiString::npos; dot = p.Name.find('.', begin)) {
        const AnsiString part = p.Name.substr(begin, dot - begin);
        const TPropInfo* info = GetPropInfo(target->ClassInfo(), part);
        if (info == nullptr || info->Kind != TTypeKind::Class)
          Fail(subject, p.Place,
               AnsiString(target->ClassName()) + " has no property " + part + " with properties");
        target = info->GetObj(*target);
        if (target == nullptr) Fail(subject, p.Place, part + " is nil");
        begin = dot + 1;
      }
      const AnsiString name = p.Name.substr(begin);
      if (const TPropInfo* info = GetPropInfo(target->ClassInfo(), name))
        SetValue(*target, *info, p.Value);
      else
        ReadDefinedProperty(*target, name, p, subject);
    } catch (const TValueError& e) {
      Fail(subject, e.Place.Kind == TFormPlace::TKind::None ? p.Value.Place : e.Place, e.What);
    } catch (const EFilerError&) {
      // Already a complete reading error, such as one from Fail above. This handler must stay
      // ahead of the one for Exception, or the message would be wrapped a second time.
      throw;
    } catch (const Exception& e) {  // a setter refused the value
      Fail(subject, p.Value.Place, e.what());
    }
  }

  void ReadDefinedProperty(TPersistent& target, const AnsiString& name, const TFormProperty& p,
                           const AnsiString& subject) {
    // The state is shared by the defined properties of the whole form, so what the previous one
    // left is reset first.
    state_.Wanted = name;
    state_.Found = false;
    state_.Pending = &p.Value;
    state_.Lists.clear();
    TReader reader(state_);
    target.DefineProperties(reader);
    if (!state_.Found)
      Fail(subject, p.Place, AnsiString(target.ClassName()) + " has no property " + name);
    // Pending is cleared when the value is taken, and a list leaves Lists only through
    // ReadListEnd. A read procedure that ignores the value or leaves a list open therefore fails
    // here.
    if (state_.Pending != nullptr || !state_.Lists.empty())
      Fail(subject, p.Value.Place, "the value was not read to its end");
  }

  // Checks the value against the property's description before calling the setter. What the setter
  // itself refuses with an Exception is given its place by ReadProperty.
  void SetValue(TPersistent& target, const TPropInfo& info, const TFormValue& v) {
    switch (info.Kind) {
      case TTypeKind::Integer: {
        const std::int64_t value = IntegerValue(info, v);
        // Both bounds are allowed values.
        if (value < info.MinValue || value > info.MaxValue)
          throw TValueError{v.Place, IntToStr(value) + " is out of the range " +
                                         IntToStr(info.MinValue) + ".." + IntToStr(info.MaxValue)};
        info.SetOrd(target, value);
        return;
      }
      case TTypeKind::Enumeration:
        info.SetOrd(target, EnumValue(*info.EnumType, v));
        return;
      case TTypeKind::String: {
        const AnsiString value = NarrowString(v);
        // Checked before the setter runs, as SetName has no limit on length: a longer name could
        // be set but not stored again in an object's header.
        if (IsComponentName(info) && value.size() > kMaxNameLength)
          throw TValueError{v.Place, "a component name of " +
                                         IntToStr(static_cast<std::int64_t>(value.size())) +
                                         " bytes is longer than " +
                                         IntToStr(static_cast<std::int64_t>(kMaxNameLength))};
        info.SetStr(target, value);
        return;
      }
      case TTypeKind::Class:
        throw TValueError{v.Place, AnsiString(info.Name) +
                                       " takes no value; its own properties are stored as " +
                                       info.Name + ".Name"};
      case TTypeKind::Method:
        info.SetMethod(target, MethodValue(info, v));
        return;
      case TTypeKind::Set:
        info.SetOrd(target, SetMask(*info.SetType->ElementType, v));
        return;
    }
  }

  // An integer, or one of the property's identifiers.
  static std::int64_t IntegerValue(const TPropInfo& info, const TFormValue& v) {
    if (IsIntegerType(v.Type)) return v.Integer;
    // An identifier is accepted only when the property has a table of them; for other properties
    // it is reported as a wrong type.
    if (v.Type != TValueType::vaIdent || info.Idents.empty())
      throw TValueError{v.Place, Expected("an integer", v)};
    for (const TIdentMapEntry& ident : info.Idents)
      if (detail::SameText(ident.Name, v.Bytes)) return ident.Value;
    throw TValueError{v.Place, v.Bytes + " is not an identifier of " + info.Name};
  }

  // The ordinal of the identifier in type (compared case-insensitively, A to Z).
  static size_t Ordinal(const TEnumTypeInfo& type, const AnsiString& name,
                        const TFormPlace& place) {
    // Collected during the search for the error message alone: Maybe for a Boolean gives "Maybe is
    // not a value of Boolean (False, True)".
    AnsiString names;
    for (size_t i = 0; i < type.Names.size(); ++i) {
      if (detail::SameText(type.Names[i], name)) return i;
      names += (i == 0 ? "" : ", ") + AnsiString(type.Names[i]);
    }
    throw TValueError{place, name + " is not a value of " + type.Name + " (" + names + ")"};
  }

  // False and True arrive as value types of their own, so they are turned back into names and
  // looked up like other identifiers. For Boolean, True gives 1.
  static std::int64_t EnumValue(const TEnumTypeInfo& type, const TFormValue& v) {
    AnsiString name;
    if (v.Type == TValueType::vaIdent)
      name = v.Bytes;
    else if (v.Type == TValueType::vaFalse || v.Type == TValueType::vaTrue)
      name = v.Type == TValueType::vaTrue ? "True" : "False";
    else
      throw TValueError{v.Place, Expected(AnsiString("an identifier of ") + type.Name, v)};
    return static_cast<std::int64_t>(Ordinal(type, name, v.Place));
  }

  // The bit mask of the elements named, bit i for the ordinal i.
  static std::int64_t SetMask(const TEnumTypeInfo& type, const TFormValue& v) {
    if (v.Type != TValueType::vaSet)
      throw TValueError{v.Place, Expected(AnsiString("a set of ") + type.Name, v)};
    // Elements with the ordinals 0 and 3 give 1 + 8 = 9. An empty set gives 0, and an element
    // named twice counts once.
    std::uint64_t mask = 0;
    for (const AnsiString& element : v.Set) {
      const size_t ordinal = Ordinal(type, element, v.Place);
      // Must come before the shift, which is undefined in C++ for 64 or more on a 64-bit value.
      if (ordinal >= kMaxSetElements)
        throw TValueError{v.Place, element + " has the ordinal " +
                                       IntToStr(static_cast<std::int64_t>(ordinal)) +
                                       ", beyond the 0 to 63 that a set holds"};
      mask |= std::uint64_t{1} << ordinal;
    }
    // The ordinal 63 sets the sign bit, so a mask holding it comes out negative with its bits
    // intact.
    return static_cast<std::int64_t>(mask);
  }

  TMethod MethodValue(const TPropInfo& info, const TFormValue& v) const {
    // nil clears the event: the property is set to an empty TMethod.
    if (v.Type == TValueType::vaNil) return {};
    if (v.Type != TValueType::vaIdent) throw TValueError{v.Place, Expected("a method name", v)};
    TComponent& root = *state_.Root;
    // Looked up in the root's class, not in that of the component whose event is set, because the
    // result is bound to the root.
    const TMethodInfo* method = FindMethod(root.ClassInfo(), v.Bytes);
    if (method == nullptr)
      throw TValueError{v.Place,
                        AnsiString(root.ClassName()) + " has no published method " + v.Bytes};
    if (method->Signature != info.MethodSignature)
      throw TValueError{v.Place, AnsiString("the method ") + method->Name +
                                     " does not take the parameters of " + info.Name};
    return {&root, method};
  }

  TReader::TState state_;
  // In order of creation, without inherited components, which existed before the read and must
  // survive its failure.
  std::vector<TComponent*> created_;
};

// A name the object takes as it is read, and where.
struct TNameTaken {
  AnsiString Name;
  AnsiString Subject;
  TFormPlace Place;
};

// The names the object takes, in order: the one in its header, then each value of its Name
// property. The trial read has already refused a Name that is not a string.
std::vector<TNameTaken> NamesTaken(const TFormObject& object) {
  std::vector<TNameTaken> names;
  if (!object.Name.empty()) names.push_back({object.Name, object.Name, object.Place});
  for (const TFormProperty& p : object.Properties) {
    // The whole property name is compared, so a dotted one such as Font.Name does not count as a
    // name of the component.
    if (!detail::SameText(p.Name, "name") || !IsStringType(p.Value.Type)) continue;
    try {
      names.push_back({NarrowString(p.Value), Subject(object) + "." + p.Name, p.Value.Place});
    } catch (const TValueError&) {
    }
  }
  return names;
}

// The checks that depend on the instance, not on its class: a fresh component of the class
// cannot show them. Every name the root takes must be free among its owner's components, and
// every name a child takes free among the components the instance already owns (an inherited
// child may keep its own).
void CheckFitsInstance(const TFormObject& form, const TComponent& instance) {
  auto checkFree = [](const TComponent& owner, const TNameTaken& taken, const TComponent* self) {
    const TComponent* other = owner.FindComponent(taken.Name);
    // Finding the component itself is no clash: a form may give it the name it already has.
    if (other != nullptr && other != self)
      Fail(taken.Subject, taken.Place, "a component named " + taken.Name + " already exists");
  };
  // An instance without an owner has no siblings to clash with, so its own names need no check.
  if (const TComponent* owner = instance.Owner())
    for (const TNameTaken& taken : NamesTaken(form)) checkFree(*owner, taken, &instance);
  // A std::function because the lambda calls itself. Children at every depth are checked against
  // the same instance, which will own the new ones.
  std::function<void(const TFormObject&)> check = [&](const TFormObject& object) {
    for (const TFormObject& child : object.Children) {
      const bool inherited = (child.Flags & ffInherited) != 0;
      const TComponent* existing = instance.FindComponent(child.Name);
      if (inherited && existing == nullptr)
        Fail(child.Name, child.Place, "there is no inherited component of that name");
      for (const TNameTaken& taken : NamesTaken(child))
        checkFree(instance, taken, inherited ? existing : nullptr);
      check(child);
    }
  };
  check(form);
}

}  // namespace

void LoadComponentFromForm(const TFormObject& form, TComponent& instance) {
  TComponentReader(instance).ReadRoot(form);
}

TComponent* ReadComponentFromForm(const TFormObject& form, TComponent* instance) {
  const AnsiString subject = Subject(form);
  if (instance == nullptr) {
    std::unique_ptr<TComponent> fresh(CreatableClass(form).NewInstance(nullptr));
    LoadComponentFromForm(form, *fresh);
    // Ownership passes to the caller only here; if the load throws, the unique_ptr deletes the new
    // component.
    return fresh.release();
  }
  // Checked before the trial, which creates the instance's class and would otherwise apply the
  // form to a class it was not stored from.
  if (!detail::SameText(instance->ClassName(), form.ClassName))
    Fail(subject, form.Place,
         "the form holds a " + form.ClassName + ", not a " + instance->ClassName());
  const TClassInfo& info = instance->ClassInfo();
  if (info.NewInstance == nullptr)
    Fail(subject, form.Place,
         AnsiString("class ") + info.Name +
             " has no NewInstance, so the read cannot be tried on a fresh component first");
  {
    // The trial component has no owner and is deleted at the end of this block, before the
    // instance is touched. Unknown properties and values that do not fit are found here.
    std::unique_ptr<TComponent> fresh(info.NewInstance(nullptr));
    LoadComponentFromForm(form, *fresh);
  }
  // Follows the trial because NamesTaken relies on it having refused malformed names, and precedes
  // the load because it changes nothing.
  CheckFitsInstance(form, *instance);
  LoadComponentFromForm(form, *instance);
  return instance;
}

}  // namespace form

}  // namespace vcl
