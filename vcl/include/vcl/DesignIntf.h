// The designer's side of a package: palette pages, property editor registrations and what a
// designer host asks of them. Filled only by explicit calls (a package's Register), never at
// start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include <vcl/Classes.h>

namespace vcl {

class TPropertyEditor;

// What a property editor offers the designer's property list.
enum class TPropertyAttribute : std::uint8_t {
  paValueList,      // GetValues lists the values to choose from
  paSubProperties,  // GetProperties lists editors of its own
  paDialog,         // Edit brings up a dialog (the ellipsis button)
  paMultiSelect,    // shown while several components are selected
  paAutoUpdate,     // SetValue on every change of the typed text
  paSortList,       // GetValues' list is shown sorted
  paReadOnly,       // the value cannot be typed
  paRevertable,     // can be reverted to the inherited value
};

// A set of attributes in one byte: bit i is the attribute of ordinal i (paDialog is 4).
class TPropertyAttributes {
 public:
  constexpr TPropertyAttributes() = default;
  // The set of the attributes listed.
  constexpr TPropertyAttributes(std::initializer_list<TPropertyAttribute> attributes) {
    for (TPropertyAttribute a : attributes) bits_ |= Bit(a);
  }
  // Whether a is in the set.
  constexpr bool Contains(TPropertyAttribute a) const { return (bits_ & Bit(a)) != 0; }
  // The set as a bit mask.
  constexpr std::uint8_t Bits() const { return bits_; }
  // Equal when they hold the same attributes.
  friend constexpr bool operator==(TPropertyAttributes, TPropertyAttributes) = default;

 private:
  static constexpr std::uint8_t Bit(TPropertyAttribute a) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(a));
  }
  std::uint8_t bits_ = 0;
};
static_assert(sizeof(TPropertyAttributes) == 1);

// The designer's string callback.
using TGetStrProc = std::function<void(const AnsiString& value)>;
// Receives, and then owns, an editor.
using TGetPropProc = std::function<void(std::unique_ptr<TPropertyEditor> editor)>;

// The components one editor works on: one, or all those selected together.
using TPersistentList = std::vector<TPersistent*>;

// A property editor class: its name, the class it derives from, and how to make one bound to a
// property of some components. Defined once per editor class, as its StaticClassInfo.
struct TPropertyEditorClassInfo {
  // The editor class's name and the class it derives from.
  const char* Name;
  // The class it derives from.
  const TPropertyEditorClassInfo* Parent;
  // Makes an editor of prop for components.
  std::unique_ptr<TPropertyEditor> (*NewInstance)(const TPersistentList& components,
                                                  const TPropInfo& prop);
};
// A property editor class, as its class information.
using TPropertyEditorClass = const TPropertyEditorClassInfo*;

// A TPropertyEditorClassInfo's NewInstance for the editor class E.
template <class E>
std::unique_ptr<TPropertyEditor> NewPropertyEditorOf(const TPersistentList& components,
                                                     const TPropInfo& prop) {
  return std::make_unique<E>(components, prop);
}

class EDesignerError : public Exception {
 public:
  using Exception::Exception;
};

// A palette page and its component classes, in registration order.
struct TPalettePage {
  // The page's name and the component classes on it, in the order registered.
  AnsiString Name;
  std::vector<const TClassInfo*> Classes;
};

// One RegisterPropertyEditor call. A null component class stands for every class, an empty
// property name for every property of the type. A class type stands for the classes derived
// from it too.
struct TPropertyEditorRegistration {
  // The property's type, the class it belongs to (null: any), its name (empty: any) and the
  // editor class that edits it.
  const TTypeInfo* PropertyType;
  const TClassInfo* ComponentClass;
  AnsiString PropertyName;
  TPropertyEditorClass EditorClass;
};

// The registrations a designer holds. A designer that also watches the calls (a test that
// records them) derives from it.
class TDesignerRegistry {
 public:
  TDesignerRegistry() = default;
  TDesignerRegistry(const TDesignerRegistry&) = delete;
  TDesignerRegistry& operator=(const TDesignerRegistry&) = delete;
  virtual ~TDesignerRegistry() = default;

  // Adds the classes to the page (made on first use), each at most once; a class that cannot be
  // created by name (no NewInstance) is an EDesignerError, and nothing is added then.
  virtual void RegisterComponents(const AnsiString& page,
                                  std::span<const TClassInfo* const> classes);
  // Puts the classes on the palette page of that name, after those there.
  void RegisterComponents(const AnsiString& page,
                          std::initializer_list<const TClassInfo*> classes) {
    RegisterComponents(page, std::span(classes.begin(), classes.size()));
  }
  // A null type or editor class is an EDesignerError.
  virtual void RegisterPropertyEditor(const TTypeInfo* propertyType,
                                      const TClassInfo* componentClass,
                                      const AnsiString& propertyName,
                                      TPropertyEditorClass editorClass);

  // The palette pages and the property editors registered, in order.
  const std::vector<TPalettePage>& Pages() const { return pages_; }
  const std::vector<TPropertyEditorRegistration>& PropertyEditors() const { return editors_; }

  // The editor for prop of componentClass: the newest registration matching the property's type,
  // the class or a class it derives from, and the name (case-insensitively); else the ordinary
  // editor of the property's type.
  TPropertyEditorClass GetEditorClass(const TClassInfo& componentClass,
                                      const TPropInfo& prop) const;

 private:
  std::vector<TPalettePage> pages_;
  std::vector<TPropertyEditorRegistration> editors_;
};

// The registry in use: one made on first use, or the one a scope installed.
TDesignerRegistry& DesignerRegistry();

// Installs a registry for the life of a scope (a designer session, a test), then puts back the
// one before. The caller keeps ownership.
class TDesignerRegistryScope {
 public:
  // Makes registry the designer registry until the scope ends.
  explicit TDesignerRegistryScope(TDesignerRegistry& registry);
  ~TDesignerRegistryScope();
  TDesignerRegistryScope(const TDesignerRegistryScope&) = delete;
  TDesignerRegistryScope& operator=(const TDesignerRegistryScope&) = delete;

 private:
  TDesignerRegistry* previous_;
};

// The registry in use, as a package's Register calls it.
void RegisterComponents(const AnsiString& page, std::initializer_list<const TClassInfo*> classes);
// Registers an editor with DesignerRegistry() (see TDesignerRegistry::RegisterPropertyEditor).
void RegisterPropertyEditor(const TTypeInfo* propertyType, const TClassInfo* componentClass,
                            const AnsiString& propertyName, TPropertyEditorClass editorClass);

// The ordinary editor of prop's type, as used where nothing is registered.
TPropertyEditorClass DefaultEditorClass(const TPropInfo& prop);

// An editor bound to prop of component, chosen by the registry in use; prop must be a published
// property of the component's class (else EDesignerError).
std::unique_ptr<TPropertyEditor> CreatePropertyEditor(TPersistent& component,
                                                      const TPropInfo& prop);
// An editor for each published property of component, in the order of its property list.
std::vector<std::unique_ptr<TPropertyEditor>> GetComponentProperties(TPersistent& component);

}  // namespace vcl
