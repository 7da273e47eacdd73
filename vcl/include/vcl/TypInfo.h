// Published-property tables: what streaming and the designer know of a class.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include <vcl/SysUtils.h>

namespace vcl {

class TPersistent;
class TComponent;

enum class TTypeKind : std::uint8_t {
  Integer,      // a whole number
  Enumeration,  // an ordinal with identifiers (Booleans included)
  String,       // AnsiString
  Class,        // an owned TPersistent streamed as its own properties
};

// The identifiers of an enumeration, in ordinal order.
struct TEnumTypeInfo {
  const char* Name;
  std::span<const char* const> Names;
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
};

// A class as streaming sees it: its name, its parent and its own published properties in
// declaration order. NewInstance is null for classes that cannot be created by name.
struct TClassInfo {
  const char* ClassName;
  const TClassInfo* Parent;
  std::span<const TPropInfo> Properties;
  TComponent* (*NewInstance)(TComponent* owner) = nullptr;
};

// Every published property of a class, the inherited ones first.
std::vector<const TPropInfo*> GetPropList(const TClassInfo& info);
// The published property of that name (compared case-insensitively, A to Z), or null.
const TPropInfo* GetPropInfo(const TClassInfo& info, const AnsiString& name);
// True when info is base or derives from it.
bool InheritsFrom(const TClassInfo& info, const TClassInfo& base);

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
  return TPropInfo{
      .Name = name,
      .Kind = TTypeKind::Integer,
      .GetOrd = [](const TPersistent& o) -> std::int64_t {
        return static_cast<std::int64_t>((static_cast<const C&>(o).*Get)());
      },
      .SetOrd =
          [](TPersistent& o, std::int64_t v) {
            using V = std::remove_cvref_t<decltype((std::declval<const C&>().*Get)())>;
            (static_cast<C&>(o).*Set)(static_cast<V>(v));
          },
  };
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

}  // namespace vcl
