// Published-property tables: what streaming and the designer know of a class.
//
// Type information is compared by address: a property's TTypeInfo, be it an enumeration's
// TEnumTypeInfo, a set's TSetTypeInfo, an event's TMethodSignature or a class's TClassInfo. Each
// is therefore defined once, in the module that owns the type (declared extern const in its
// header, defined in one .cpp), never as an inline variable, which every Windows DLL would copy.
// The tables hold only such addresses and functions, so they stay constant-initialised: no code
// runs at start-up to build them.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <vcl/Sets.h>
#include <vcl/SysUtils.h>

namespace vcl {

class TObject;
class TPersistent;
class TComponent;

// What kind of value a type holds.
enum class TTypeKind : std::uint8_t {
  Integer,      // a whole number
  Enumeration,  // an ordinal with identifiers (Booleans included)
  String,       // AnsiString
  Class,        // an owned TPersistent streamed as its own properties
  Method,       // an event: a published method, stored by its name
  Set,          // a TSet of an enumeration's values, as a bit mask (bit i: the ordinal i)
};

// A type as the property tables know it; its address is its identity (what
// RegisterPropertyEditor matches a property's type by).
struct TTypeInfo {
  // The type's name and kind.
  const char* Name;
  TTypeKind Kind;
};

// The types of vcl's own values, defined in vcl: AnsiString, the 8-bit string, and the whole
// numbers an integer property may hold (Integer is 32-bit signed, Int64 64-bit, Byte, Word and
// Cardinal unsigned of 8, 16 and 32 bits, ShortInt and SmallInt signed of 8 and 16 bits).
extern const TTypeInfo kAnsiStringType;
extern const TTypeInfo kIntegerType;
extern const TTypeInfo kInt64Type;
extern const TTypeInfo kByteType;
extern const TTypeInfo kWordType;
extern const TTypeInfo kCardinalType;
extern const TTypeInfo kShortIntType;
extern const TTypeInfo kSmallIntType;

// The identity of an event's parameter list, compared by address. Name is the event type's
// name, e.g. "TNotifyEvent".
struct TMethodSignature : TTypeInfo {
  // A signature of that event type name.
  constexpr explicit TMethodSignature(const char* name) : TTypeInfo{name, TTypeKind::Method} {}
};

// The signature of a parameter list, declared by the module that owns the list by specialising
// this next to the signature's extern declaration; one .cpp of that module defines the object:
//   extern const vcl::TMethodSignature kResizeEvent;  // header
//   template <> struct vcl::TSignatureOf<vcl::TObject*, int> {
//     static constexpr const vcl::TMethodSignature* Value = &kResizeEvent;
//   };
//   constinit const vcl::TMethodSignature kResizeEvent{"TResizeEvent"};  // its .cpp
// A parameter list has one signature in a program: only its owner declares it.
template <class... Args>
struct TSignatureOf {};

template <class... Args>
concept HasSignature = requires {
  { TSignatureOf<Args...>::Value } -> std::convertible_to<const TMethodSignature*>;
};

template <class... Args>
// The signature of the parameter list Args; a compile error when none is declared.
constexpr const TMethodSignature* SignatureOf() {
  static_assert(HasSignature<Args...>,
                "no event signature is declared for this parameter list: declare an extern const "
                "vcl::TMethodSignature in the module that owns the list and specialise "
                "vcl::TSignatureOf<...> for the list to point at it");
  if constexpr (HasSignature<Args...>)
    return TSignatureOf<Args...>::Value;
  else
    return nullptr;
}

// (TObject* sender): the signature of TNotifyEvent, defined in vcl.
extern const TMethodSignature kNotifyEventSignature;
template <>
// The signature of (TObject* sender).
struct TSignatureOf<TObject*> {
  // TNotifyEvent's signature.
  static constexpr const TMethodSignature* Value = &kNotifyEventSignature;
};

// A published method: the name a form file binds it by, and a call through its parameter list.
struct TMethodInfo {
  // The method's name and the signature of its parameter list.
  const char* Name;
  const TMethodSignature* Signature;
  // arguments points to a std::tuple of the parameters.
  void (*Invoke)(TObject* self, const void* arguments);
};

// What an event property holds: a published method and the object it is called on.
struct TMethod {
  // The object the method is called on, and the method; both null when unassigned.
  TObject* Data = nullptr;
  const TMethodInfo* Code = nullptr;
  // True when a method is assigned.
  explicit operator bool() const { return Code != nullptr; }
  // Equal when object and method are.
  friend bool operator==(const TMethod&, const TMethod&) = default;
};

class EInvalidCast : public Exception {
 public:
  using Exception::Exception;
};

// An event with the given parameters, which must have a declared signature (TSignatureOf);
// calling an unassigned event does nothing.
template <class... Args>
struct TEvent {
  // The signature of the event's parameter list.
  static constexpr const TMethodSignature* Signature() { return SignatureOf<Args...>(); }

  // The method assigned, if any.
  TMethod Method;

  // True when a method is assigned.
  explicit operator bool() const { return static_cast<bool>(Method); }
  // Calls the method with args; EInvalidCast when its signature is not the event's.
  void operator()(Args... args) const {
    if (!Method) return;
    if (Method.Code->Signature != Signature())
      throw EInvalidCast(AnsiString("Method ") + Method.Code->Name +
                         " does not take this event's parameters");
    const std::tuple<Args...> arguments{args...};
    Method.Code->Invoke(Method.Data, &arguments);
  }
};

// The event that a form file binds a control to most often (OnClick = btnDeleteClick): a
// published method void M(TObject* sender). Not to be confused with TNotifyCallback
// (<vcl/Classes.h>), a std::function that code assigns and a form never stores.
using TNotifyEvent = TEvent<TObject*>;

// An enumeration and its identifiers, in ordinal order.
struct TEnumTypeInfo : TTypeInfo {
  // An enumeration of that name whose identifiers are names.
  constexpr TEnumTypeInfo(const char* name, std::span<const char* const> names)
      : TTypeInfo{name, TTypeKind::Enumeration}, Names(names) {}
  // The identifiers, the one of ordinal i at i.
  std::span<const char* const> Names;
};

// An identifier that stands for a value of an Integer property in a form file, as clWindowText
// stands for a colour.
struct TIdentMapEntry {
  // The value and the identifier that stands for it.
  std::int64_t Value;
  const char* Name;
};

// False and True, defined in vcl.
extern const TEnumTypeInfo kBooleanType;

// A set type, e.g. TFontStyles, a set of ElementType's values.
struct TSetTypeInfo : TTypeInfo {
  // A set of elementType's values.
  constexpr TSetTypeInfo(const char* name, const TEnumTypeInfo& elementType)
      : TTypeInfo{name, TTypeKind::Set}, ElementType(&elementType) {}
  // The enumeration whose values the set holds.
  const TEnumTypeInfo* ElementType;
};

// One published property. The accessors that fit its kind are set; the others are null.
// Ordinals (Integer, Enumeration, Set) go through GetOrd and SetOrd; a set as its bit mask.
struct TPropInfo {
  // The property's name and kind.
  const char* Name;
  TTypeKind Kind;
  // The property's type: an Integer's by its width, kAnsiStringType, the enumeration, the set
  // type, the owned object's declared class or the event's signature.
  const TTypeInfo* PropType = nullptr;
  // An Enumeration's type; a Set's type.
  const TEnumTypeInfo* EnumType = nullptr;
  const TSetTypeInfo* SetType = nullptr;
  // An ordinal's reader.
  std::int64_t (*GetOrd)(const TPersistent&) = nullptr;
  // An ordinal's setter.
  void (*SetOrd)(TPersistent&, std::int64_t) = nullptr;
  // A string's reader.
  AnsiString (*GetStr)(const TPersistent&) = nullptr;
  // A string's setter.
  void (*SetStr)(TPersistent&, const AnsiString&) = nullptr;
  // A Class property's owned object.
  TPersistent* (*GetObj)(TPersistent&) = nullptr;
  // An event's signature.
  const TMethodSignature* MethodSignature = nullptr;
  // An event's reader.
  TMethod (*GetMethod)(const TPersistent&) = nullptr;
  // An event's setter.
  void (*SetMethod)(TPersistent&, const TMethod&) = nullptr;
  // Streaming: a property that is not stored is never written (Name goes in the object's header);
  // an ordinal equal to its declared default is not written either. An ordinal without a declared
  // default is always written: a set as [] when it is empty.
  bool Stored = true;
  bool HasDefault = false;
  std::int64_t Default = 0;
  // The values an Integer property's type holds.
  std::int64_t MinValue = std::numeric_limits<std::int64_t>::min();
  std::int64_t MaxValue = std::numeric_limits<std::int64_t>::max();
  // An Integer property's identifiers: read in place of their values, written for them.
  std::span<const TIdentMapEntry> Idents = {};
};

// A class as streaming sees it: its name, its parent, its own published properties in
// declaration order and its own published methods. NewInstance is null for classes that cannot
// be created by name.
struct TClassInfo : TTypeInfo {
  // The class name, its parent, its own properties, how to make one (null: not by name) and
  // its own published methods.
  constexpr TClassInfo(const char* name, const TClassInfo* parent,
                       std::span<const TPropInfo> properties,
                       TComponent* (*newInstance)(TComponent* owner) = nullptr,
                       std::span<const TMethodInfo> methods = {})
      : TTypeInfo{name, TTypeKind::Class},
        Parent(parent),
        Properties(properties),
        NewInstance(newInstance),
        Methods(methods) {}
  // The parent class (null for the root).
  const TClassInfo* Parent;
  // The class's own published properties, in declaration order.
  std::span<const TPropInfo> Properties;
  // Makes an instance owned by owner; null when the class cannot be made by name.
  TComponent* (*NewInstance)(TComponent* owner);
  // The class's own published methods.
  std::span<const TMethodInfo> Methods;
};

// A TClassInfo's NewInstance for the component class C: new C(owner).
template <class C>
TComponent* NewInstanceOf(TComponent* owner) {
  return new C(owner);
}

// Every published property of a class, the inherited ones first.
std::vector<const TPropInfo*> GetPropList(const TClassInfo& info);
// The published property of that name (compared case-insensitively, A to Z), or null.
const TPropInfo* GetPropInfo(const TClassInfo& info, std::string_view name);
// True when info is base or derives from it.
bool InheritsFrom(const TClassInfo& info, const TClassInfo& base);
// The published method of that name in info or its parents (compared case-insensitively), or null.
const TMethodInfo* FindMethod(const TClassInfo& info, std::string_view name);

namespace detail {
template <class>
struct MemberClass;
template <class C, class R>
struct MemberClass<R (C::*)() const> {
  using type = C;
};
template <class C, class R>
struct MemberClass<R (C::*)()> {
  using type = C;
};

template <class>
struct PublishedMethodTraits;
template <class C, class... Args>
struct PublishedMethodTraits<void (C::*)(Args...)> {
  using Class = C;
  using Arguments = std::tuple<Args...>;
  static constexpr const TMethodSignature* Signature = SignatureOf<Args...>();
};

template <class V>
constexpr void SetRange(TPropInfo& info) {
  using N = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>,
                                        std::type_identity<V>>::type;
  if constexpr (std::numeric_limits<N>::min() > std::numeric_limits<std::int64_t>::min())
    info.MinValue = std::numeric_limits<N>::min();
  if constexpr (std::numeric_limits<N>::max() < std::numeric_limits<std::int64_t>::max())
    info.MaxValue = static_cast<std::int64_t>(std::numeric_limits<N>::max());
}

// The type of an integer property holding V, by its width and sign.
template <class V>
constexpr const TTypeInfo* IntegerTypeOf() {
  static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool> &&
                    (std::is_signed_v<V> ? sizeof(V) <= 8 : sizeof(V) <= 4),
                "an integer property holds a whole number of 8 to 64 bits (unsigned: to 32)");
  if constexpr (std::is_signed_v<V>) {
    if constexpr (sizeof(V) == 1) return &kShortIntType;
    if constexpr (sizeof(V) == 2) return &kSmallIntType;
    if constexpr (sizeof(V) == 4) return &kIntegerType;
    return &kInt64Type;
  } else {
    if constexpr (sizeof(V) == 1) return &kByteType;
    if constexpr (sizeof(V) == 2) return &kWordType;
    return &kCardinalType;
  }
}

// An ordinal read and written through the accessor pair, of the range of its C++ type.
template <auto Get, auto Set>
constexpr TPropInfo OrdinalProperty(const char* name, TTypeKind kind, const TTypeInfo* type) {
  using C = typename MemberClass<decltype(Get)>::type;
  using V = std::remove_cvref_t<decltype((std::declval<const C&>().*Get)())>;
  TPropInfo info{
      .Name = name,
      .Kind = kind,
      .PropType = type,
      .GetOrd = [](const TPersistent& o) -> std::int64_t {
        return static_cast<std::int64_t>((static_cast<const C&>(o).*Get)());
      },
      .SetOrd = [](TPersistent& o,
                   std::int64_t v) { (static_cast<C&>(o).*Set)(static_cast<V>(v)); },
  };
  SetRange<V>(info);
  return info;
}
}  // namespace detail

// Builders for property tables from a class's accessor pair.
template <auto Get, auto Set>
constexpr TPropInfo StringProperty(const char* name) {
  using C = typename detail::MemberClass<decltype(Get)>::type;
  return TPropInfo{
      .Name = name,
      .Kind = TTypeKind::String,
      .PropType = &kAnsiStringType,
      .GetStr = [](const TPersistent& o) -> AnsiString {
        return (static_cast<const C&>(o).*Get)();
      },
      .SetStr = [](TPersistent& o, const AnsiString& v) { (static_cast<C&>(o).*Set)(v); },
  };
}

// An Integer property read by Get and set by Set, its type by the width of Get's value.
template <auto Get, auto Set>
constexpr TPropInfo IntegerProperty(const char* name) {
  using C = typename detail::MemberClass<decltype(Get)>::type;
  using V = std::remove_cvref_t<decltype((std::declval<const C&>().*Get)())>;
  return detail::OrdinalProperty<Get, Set>(name, TTypeKind::Integer, detail::IntegerTypeOf<V>());
}

// An Enumeration property of type, read by Get and set by Set.
template <auto Get, auto Set>
constexpr TPropInfo EnumProperty(const char* name, const TEnumTypeInfo& type) {
  TPropInfo info = detail::OrdinalProperty<Get, Set>(name, TTypeKind::Enumeration, &type);
  info.EnumType = &type;
  return info;
}

// A Boolean property (an enumeration of False and True) read by Get and set by Set.
template <auto Get, auto Set>
constexpr TPropInfo BooleanProperty(const char* name) {
  return EnumProperty<Get, Set>(name, kBooleanType);
}

// A set of type's element values; the accessor pair reads and writes a TSet<E> of the enumeration
// that type.ElementType describes. Stored by its elements in ordinal order:
// Style = [fsBold, fsItalic].
template <auto Get, auto Set>
constexpr TPropInfo SetProperty(const char* name, const TSetTypeInfo& type) {
  using C = typename detail::MemberClass<decltype(Get)>::type;
  using V = std::remove_cvref_t<decltype((std::declval<const C&>().*Get)())>;
  static_assert(kIsSet<V>, "a set property's accessors read and write a vcl::TSet<E>");
  return TPropInfo{
      .Name = name,
      .Kind = TTypeKind::Set,
      .PropType = &type,
      .SetType = &type,
      .GetOrd = [](const TPersistent& o) -> std::int64_t {
        return static_cast<std::int64_t>((static_cast<const C&>(o).*Get)().Mask());
      },
      .SetOrd =
          [](TPersistent& o, std::int64_t mask) {
            (static_cast<C&>(o).*Set)(V::FromMask(static_cast<std::uint64_t>(mask)));
          },
  };
}

// A property whose value is an object the instance owns (e.g. a string list); its type is the
// class the accessor declares.
template <auto Get>
constexpr TPropInfo ClassProperty(const char* name) {
  using C = typename detail::MemberClass<decltype(Get)>::type;
  using V = std::remove_pointer_t<decltype((std::declval<C&>().*Get)())>;
  return TPropInfo{
      .Name = name,
      .Kind = TTypeKind::Class,
      .PropType = &V::StaticClassInfo,
      .GetObj = [](TPersistent& o) -> TPersistent* { return (static_cast<C&>(o).*Get)(); },
  };
}

// An event property; the accessor pair reads and writes a TEvent<...>.
template <auto Get, auto Set>
constexpr TPropInfo EventProperty(const char* name) {
  using C = typename detail::MemberClass<decltype(Get)>::type;
  using E = std::remove_cvref_t<decltype((std::declval<const C&>().*Get)())>;
  return TPropInfo{
      .Name = name,
      .Kind = TTypeKind::Method,
      .PropType = E::Signature(),
      .MethodSignature = E::Signature(),
      .GetMethod = [](const TPersistent& o) -> TMethod {
        return (static_cast<const C&>(o).*Get)().Method;
      },
      .SetMethod =
          [](TPersistent& o, const TMethod& m) {
            E event;
            event.Method = m;
            (static_cast<C&>(o).*Set)(event);
          },
  };
}

// Marks an ordinal property's declared default: the value streaming leaves out.
constexpr TPropInfo WithDefault(TPropInfo info, std::int64_t value) {
  info.HasDefault = true;
  info.Default = value;
  return info;
}
// A set property's declared default; TSet<E>{} leaves the empty set out.
template <class E>
constexpr TPropInfo WithDefault(TPropInfo info, TSet<E> value) {
  return WithDefault(info, static_cast<std::int64_t>(value.Mask()));
}

// Gives an Integer property identifiers for some of its values.
constexpr TPropInfo WithIdents(TPropInfo info, std::span<const TIdentMapEntry> idents) {
  info.Idents = idents;
  return info;
}

// Marks a property that streaming never writes.
constexpr TPropInfo NotStored(TPropInfo info) {
  info.Stored = false;
  return info;
}

// An entry of a class's published-method table, for a member void C::M(Args...); Args must have a
// declared signature (TSignatureOf).
template <auto Method>
constexpr TMethodInfo PublishedMethod(const char* name) {
  using T = detail::PublishedMethodTraits<decltype(Method)>;
  return TMethodInfo{name, T::Signature, [](TObject* self, const void* arguments) {
                       // A reference parameter stays a reference: the method may change it.
                       std::apply(
                           [self](auto&&... args) {
                             (static_cast<typename T::Class*>(self)->*Method)(
                                 std::forward<decltype(args)>(args)...);
                           },
                           *static_cast<const typename T::Arguments*>(arguments));
                     }};
}

}  // namespace vcl
