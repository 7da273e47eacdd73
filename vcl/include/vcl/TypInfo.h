// Published-property tables: what streaming and the designer know of a class.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <vcl/SysUtils.h>

namespace vcl {

class TObject;
class TPersistent;
class TComponent;

enum class TTypeKind : std::uint8_t {
  Integer,      // a whole number
  Enumeration,  // an ordinal with identifiers (Booleans included)
  String,       // AnsiString
  Class,        // an owned TPersistent streamed as its own properties
  Method,       // an event: a published method, stored by its name
};

// The identity of an event's parameter list; only its address is used.
struct TMethodSignature {};
template <class... Args>
inline constexpr TMethodSignature kMethodSignature{};

// A published method: the name a form file binds it by, and a call through its parameter list.
struct TMethodInfo {
  const char* Name;
  const TMethodSignature* Signature;
  // arguments points to a std::tuple of the parameters.
  void (*Invoke)(TObject* self, const void* arguments);
};

// What an event property holds: a published method and the object it is called on.
struct TMethod {
  TObject* Data = nullptr;
  const TMethodInfo* Code = nullptr;
  explicit operator bool() const { return Code != nullptr; }
  friend bool operator==(const TMethod&, const TMethod&) = default;
};

class EInvalidCast : public Exception {
 public:
  using Exception::Exception;
};

// An event with the given parameters; calling an unassigned event does nothing.
template <class... Args>
struct TEvent {
  static constexpr const TMethodSignature* Signature() { return &kMethodSignature<Args...>; }

  TMethod Method;

  explicit operator bool() const { return static_cast<bool>(Method); }
  void operator()(Args... args) const {
    if (!Method) return;
    if (Method.Code->Signature != Signature())
      throw EInvalidCast(AnsiString("Method ") + Method.Code->Name +
                         " does not take this event's parameters");
    const std::tuple<Args...> arguments{args...};
    Method.Code->Invoke(Method.Data, &arguments);
  }
};

// The identifiers of an enumeration, in ordinal order.
struct TEnumTypeInfo {
  const char* Name;
  std::span<const char* const> Names;
};

// An identifier that stands for a value of an Integer property in a form file, as clWindowText
// stands for a colour.
struct TIdentMapEntry {
  std::int64_t Value;
  const char* Name;
};

inline constexpr const char* kBooleanNames[] = {"False", "True"};
inline constexpr TEnumTypeInfo kBooleanType{"Boolean", kBooleanNames};

// One published property. The accessors that fit its kind are set; the others are null.
struct TPropInfo {
  const char* Name;
  TTypeKind Kind;
  const TEnumTypeInfo* EnumType = nullptr;
  std::int64_t (*GetOrd)(const TPersistent&) = nullptr;
  void (*SetOrd)(TPersistent&, std::int64_t) = nullptr;
  AnsiString (*GetStr)(const TPersistent&) = nullptr;
  void (*SetStr)(TPersistent&, const AnsiString&) = nullptr;
  TPersistent* (*GetObj)(TPersistent&) = nullptr;
  const TMethodSignature* MethodSignature = nullptr;
  TMethod (*GetMethod)(const TPersistent&) = nullptr;
  void (*SetMethod)(TPersistent&, const TMethod&) = nullptr;
  // Streaming: a property that is not stored is never written (Name goes in the object's header);
  // an ordinal equal to its declared default is not written either.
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
struct TClassInfo {
  const char* ClassName;
  const TClassInfo* Parent;
  std::span<const TPropInfo> Properties;
  TComponent* (*NewInstance)(TComponent* owner) = nullptr;
  std::span<const TMethodInfo> Methods = {};
};

// Every published property of a class, the inherited ones first.
std::vector<const TPropInfo*> GetPropList(const TClassInfo& info);
// The published property of that name (compared case-insensitively, A to Z), or null.
const TPropInfo* GetPropInfo(const TClassInfo& info, const AnsiString& name);
// True when info is base or derives from it.
bool InheritsFrom(const TClassInfo& info, const TClassInfo& base);
// The published method of that name in info or its parents (compared case-insensitively), or null.
const TMethodInfo* FindMethod(const TClassInfo& info, const AnsiString& name);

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
  static constexpr const TMethodSignature* Signature = &kMethodSignature<Args...>;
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
}  // namespace detail

// Builders for property tables from a class's accessor pair.
template <auto Get, auto Set>
constexpr TPropInfo StringProperty(const char* name) {
  using C = typename detail::MemberClass<decltype(Get)>::type;
  return TPropInfo{
      .Name = name,
      .Kind = TTypeKind::String,
      .GetStr = [](const TPersistent& o) -> AnsiString {
        return (static_cast<const C&>(o).*Get)();
      },
      .SetStr = [](TPersistent& o, const AnsiString& v) { (static_cast<C&>(o).*Set)(v); },
  };
}

template <auto Get, auto Set>
constexpr TPropInfo IntegerProperty(const char* name) {
  using C = typename detail::MemberClass<decltype(Get)>::type;
  using V = std::remove_cvref_t<decltype((std::declval<const C&>().*Get)())>;
  TPropInfo info{
      .Name = name,
      .Kind = TTypeKind::Integer,
      .GetOrd = [](const TPersistent& o) -> std::int64_t {
        return static_cast<std::int64_t>((static_cast<const C&>(o).*Get)());
      },
      .SetOrd = [](TPersistent& o,
                   std::int64_t v) { (static_cast<C&>(o).*Set)(static_cast<V>(v)); },
  };
  detail::SetRange<V>(info);
  return info;
}

template <auto Get, auto Set>
constexpr TPropInfo EnumProperty(const char* name, const TEnumTypeInfo& type) {
  TPropInfo info = IntegerProperty<Get, Set>(name);
  info.Kind = TTypeKind::Enumeration;
  info.EnumType = &type;
  return info;
}

template <auto Get, auto Set>
constexpr TPropInfo BooleanProperty(const char* name) {
  return EnumProperty<Get, Set>(name, kBooleanType);
}

// A property whose value is an object the instance owns (e.g. a string list).
template <auto Get>
constexpr TPropInfo ClassProperty(const char* name) {
  using C = typename detail::MemberClass<decltype(Get)>::type;
  return TPropInfo{
      .Name = name,
      .Kind = TTypeKind::Class,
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

// An entry of a class's published-method table, for a member void C::M(Args...).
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
