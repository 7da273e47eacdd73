// The classes that reading a form file can create by name. Filled only by explicit calls, never
// at start-up. Included by <vcl/Classes.h>.
#pragma once

#include <initializer_list>

#include <vcl/SysUtils.h>
#include <vcl/TypInfo.h>

namespace vcl {

// Registers a class under its ClassName. Registering it again changes nothing; another class of
// the same name (compared case-insensitively) is an EFilerError.
void RegisterClass(const TClassInfo& info);
// Registers each of the classes.
void RegisterClasses(std::initializer_list<const TClassInfo*> classes);
// Forgets the class.
void UnRegisterClass(const TClassInfo& info);

// The registered class of that name (case-insensitively), or null.
const TClassInfo* GetClass(const AnsiString& className);
// The same, or EClassNotFound.
const TClassInfo& FindClass(const AnsiString& className);

}  // namespace vcl
