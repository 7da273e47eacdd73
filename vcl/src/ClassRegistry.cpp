/*
 * Keeps a list of classes that can be looked up by name, ignoring the case of A to Z. It holds the
 * addresses of the TClassInfo objects, not copies, so each must outlive its registration.
 */
#include <vcl/ClassRegistry.h>
#include <vcl/Streams.h>

#include <algorithm>
#include <vector>

#include "Identifiers.h"

namespace vcl {

namespace {
// Made on first use and never destroyed: nothing runs when the library is unloaded.
std::vector<const TClassInfo*>& Registry() {
  static auto* classes = new std::vector<const TClassInfo*>;
  return *classes;
}
}  // namespace

void RegisterClass(const TClassInfo& info) {
  const TClassInfo* known = GetClass(info.Name);
  // The same description again is a no-op; a different one under a taken name is refused.
  if (known == &info) return;
  if (known != nullptr)
    throw EFilerError(AnsiString("A class named ") + info.Name + " already exists");
  Registry().push_back(&info);
}

void RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
  // When one is refused, those ahead of it stay registered.
  for (const TClassInfo* info : classes) RegisterClass(*info);
}

void UnRegisterClass(const TClassInfo& info) { std::erase(Registry(), &info); }

const TClassInfo* GetClass(const AnsiString& className) {
  for (const TClassInfo* info : Registry())
    if (detail::SameText(info->Name, className)) return info;
  return nullptr;
}

const TClassInfo& FindClass(const AnsiString& className) {
  const TClassInfo* info = GetClass(className);
  if (info == nullptr) throw EClassNotFound("Class " + className + " not found");
  return *info;
}

}  // namespace vcl
