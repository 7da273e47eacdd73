/*
 * Records which component classes belong to which palette page and decides which editor class
 * serves a published property. The free registration functions write to whatever registry
 * DesignerRegistry() yields at that moment: the one installed by the current
 * TDesignerRegistryScope, or else a shared default. A lookup walks the recorded editors from
 * newest to oldest and falls back to a choice by property kind. CreatePropertyEditor checks that
 * the property really belongs to the component before it instantiates the class found, and
 * GetComponentProperties repeats that for the component's property list.
 */
#include <algorithm>

#include <vcl/DesignEditors.h>
#include <vcl/DesignIntf.h>

namespace vcl {

namespace {
// Null while no scope is in force. The pointer is borrowed, not owned.
constinit TDesignerRegistry* g_registry = nullptr;

TDesignerRegistry& DefaultRegistry() {
  // Created on first use and never deleted, so registrations made from static initialisers find it
  // ready and references to it stay valid through program exit.
  static auto* const registry = new TDesignerRegistry;
  return *registry;
}

// A class type also stands for the classes derived from it.
bool SameOrDerivedType(const TTypeInfo* type, const TTypeInfo* registered) {
  if (type == registered) return true;
  // Two different types can match only when both are classes, and the casts below rely on that.
  // registered is dereferenced without a check because RegisterPropertyEditor refuses a null type.
  if (type == nullptr || type->Kind != TTypeKind::Class || registered->Kind != TTypeKind::Class)
    return false;
  return InheritsFrom(static_cast<const TClassInfo&>(*type),
                      static_cast<const TClassInfo&>(*registered));
}

bool Matches(const TPropertyEditorRegistration& r, const TClassInfo& componentClass,
             const TPropInfo& prop) {
  if (!SameOrDerivedType(prop.PropType, r.PropertyType)) return false;
  if (r.ComponentClass != nullptr && !InheritsFrom(componentClass, *r.ComponentClass)) return false;
  // An empty registered name matches any property name; otherwise letter case is ignored.
  return r.PropertyName.empty() || LowerCase(r.PropertyName) == LowerCase(prop.Name);
}
}  // namespace

void TDesignerRegistry::RegisterComponents(const AnsiString& page,
                                           std::span<const TClassInfo* const> classes) {
  // The whole list is checked before pages_ is touched, so a bad class leaves the palette
  // unchanged.
  for (const TClassInfo* c : classes) {
    if (c == nullptr) throw EDesignerError("A null class for the palette page " + page);
    if (c->NewInstance == nullptr)
      throw EDesignerError(AnsiString("Class ") + c->Name +
                           " cannot be created by name, so it cannot go on a palette");
  }
  auto found = std::find_if(pages_.begin(), pages_.end(),
                            [&](const TPalettePage& p) { return p.Name == page; });
  // Inserting can move the pages in memory, so found must take the iterator that insert returns.
  if (found == pages_.end()) found = pages_.insert(pages_.end(), TPalettePage{page, {}});
  for (const TClassInfo* c : classes)
    if (std::find(found->Classes.begin(), found->Classes.end(), c) == found->Classes.end())
      found->Classes.push_back(c);
}

void TDesignerRegistry::RegisterPropertyEditor(const TTypeInfo* propertyType,
                                               const TClassInfo* componentClass,
                                               const AnsiString& propertyName,
                                               TPropertyEditorClass editorClass) {
  if (propertyType == nullptr)
    throw EDesignerError("A property editor needs the type it edits (" + propertyName + ")");
  if (editorClass == nullptr || editorClass->NewInstance == nullptr)
    throw EDesignerError("A property editor class is missing (" + propertyName + ")");
  editors_.push_back({propertyType, componentClass, propertyName, editorClass});
}

TPropertyEditorClass TDesignerRegistry::GetEditorClass(const TClassInfo& componentClass,
                                                       const TPropInfo& prop) const {
  // The latest match wins, even over a more specific one: a general entry for a type hides an
  // earlier entry for a named property of that type.
  const auto newest = std::find_if(editors_.rbegin(), editors_.rend(),
                                   [&](const auto& r) { return Matches(r, componentClass, prop); });
  return newest != editors_.rend() ? newest->EditorClass : DefaultEditorClass(prop);
}

TDesignerRegistry& DesignerRegistry() {
  return g_registry != nullptr ? *g_registry : DefaultRegistry();
}

TDesignerRegistryScope::TDesignerRegistryScope(TDesignerRegistry& registry)
    : previous_(g_registry) {
  g_registry = &registry;
}

// Scopes must end in reverse order of creation. With B opened inside A, ending B brings back A's
// registry, and ending A brings back what preceded it.
TDesignerRegistryScope::~TDesignerRegistryScope() { g_registry = previous_; }

void RegisterComponents(const AnsiString& page, std::initializer_list<const TClassInfo*> classes) {
  DesignerRegistry().RegisterComponents(page, classes);
}

void RegisterPropertyEditor(const TTypeInfo* propertyType, const TClassInfo* componentClass,
                            const AnsiString& propertyName, TPropertyEditorClass editorClass) {
  DesignerRegistry().RegisterPropertyEditor(propertyType, componentClass, propertyName,
                                            editorClass);
}

TPropertyEditorClass DefaultEditorClass(const TPropInfo& prop) {
  switch (prop.Kind) {
    case TTypeKind::Integer:
      return &TIntegerProperty::StaticClassInfo;
    case TTypeKind::Enumeration:
      return &TEnumProperty::StaticClassInfo;
    case TTypeKind::String:
      return &TStringProperty::StaticClassInfo;
    case TTypeKind::Class:
      return SameOrDerivedType(prop.PropType, &TStrings::StaticClassInfo)
                 ? &TStringsProperty::StaticClassInfo
                 : &TClassProperty::StaticClassInfo;
    case TTypeKind::Set:
      return &TSetProperty::StaticClassInfo;
    case TTypeKind::Method:
      return &TPropertyEditor::StaticClassInfo;
  }
  return &TPropertyEditor::StaticClassInfo;
}

std::unique_ptr<TPropertyEditor> CreatePropertyEditor(TPersistent& component,
                                                      const TPropInfo& prop) {
  const TClassInfo& info = component.ClassInfo();
  // Compares descriptor addresses, so a property of the same name from an unrelated class is
  // refused.
  if (GetPropInfo(info, prop.Name) != &prop)
    throw EDesignerError(AnsiString(info.Name) + " has no published property " + prop.Name);
  return DesignerRegistry().GetEditorClass(info, prop)->NewInstance({&component}, prop);
}

std::vector<std::unique_ptr<TPropertyEditor>> GetComponentProperties(TPersistent& component) {
  std::vector<std::unique_ptr<TPropertyEditor>> editors;
  for (const TPropInfo* prop : GetPropList(component.ClassInfo()))
    editors.push_back(CreatePropertyEditor(component, *prop));
  return editors;
}

}  // namespace vcl
