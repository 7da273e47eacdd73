/*
 * Answers questions about a class at run time from its TClassInfo, following the Parent links
 * until they end in null. Lookups by name start at the class itself and go up, ignoring the case
 * of A to Z. The type descriptions here are constinit, so they are ready before any dynamic
 * initialization runs.
 */
#include <vcl/TypInfo.h>

#include <algorithm>

#include "Identifiers.h"

namespace vcl {

namespace {
using detail::SameText;

// The position of a name is its ordinal: False is 0, True is 1.
constexpr const char* kBooleanNames[] = {"False", "True"};
}  // namespace

constinit const TTypeInfo kAnsiStringType{"AnsiString", TTypeKind::String};
constinit const TTypeInfo kIntegerType{"Integer", TTypeKind::Integer};
constinit const TTypeInfo kInt64Type{"Int64", TTypeKind::Integer};
constinit const TTypeInfo kByteType{"Byte", TTypeKind::Integer};
constinit const TTypeInfo kWordType{"Word", TTypeKind::Integer};
constinit const TTypeInfo kCardinalType{"Cardinal", TTypeKind::Integer};
constinit const TTypeInfo kShortIntType{"ShortInt", TTypeKind::Integer};
constinit const TTypeInfo kSmallIntType{"SmallInt", TTypeKind::Integer};
constinit const TEnumTypeInfo kBooleanType{"Boolean", kBooleanNames};
constinit const TMethodSignature kNotifyEventSignature{"TNotifyEvent"};

std::vector<const TPropInfo*> GetPropList(const TClassInfo& info) {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = &info; c != nullptr; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> props;
  // Base class first. A property declared again in a derived class is listed once for each
  // declaration.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const TPropInfo& p : (*it)->Properties) props.push_back(&p);
  return props;
}

// The nearest declaration wins, so a derived class can replace a property of its base.
const TPropInfo* GetPropInfo(const TClassInfo& info, std::string_view name) {
  for (const TClassInfo* c = &info; c != nullptr; c = c->Parent) {
    auto found = std::find_if(c->Properties.begin(), c->Properties.end(),
                              [&](const TPropInfo& p) { return SameText(p.Name, name); });
    if (found != c->Properties.end()) return &*found;
  }
  return nullptr;
}

const TMethodInfo* FindMethod(const TClassInfo& info, std::string_view name) {
  for (const TClassInfo* c = &info; c != nullptr; c = c->Parent) {
    auto found = std::find_if(c->Methods.begin(), c->Methods.end(),
                              [&](const TMethodInfo& m) { return SameText(m.Name, name); });
    if (found != c->Methods.end()) return &*found;
  }
  return nullptr;
}

// A class counts as inheriting from itself.
bool InheritsFrom(const TClassInfo& info, const TClassInfo& base) {
  for (const TClassInfo* c = &info; c != nullptr; c = c->Parent)
    if (c == &base) return true;
  return false;
}

}  // namespace vcl
