// A designer registry that also records each registration call, one line a call, so a test
// sees a call repeated even where the registry keeps one entry for both.
#pragma once

#include <string>
#include <vector>

#include <vcl/DesignIntf.h>

namespace testing_support {

class RecordingRegistry : public vcl::TDesignerRegistry {
 public:
  using vcl::TDesignerRegistry::RegisterComponents;

  // "RegisterComponents PAGE CLASS..." or "RegisterPropertyEditor TYPE CLASS PROPERTY EDITOR"
  // (a null class as "*").
  const std::vector<std::string>& Calls() const { return calls_; }

  void RegisterComponents(const vcl::AnsiString& page,
                          std::span<const vcl::TClassInfo* const> classes) override {
    std::string call = "RegisterComponents " + page;
    for (const vcl::TClassInfo* c : classes) call += std::string(" ") + NameOf(c);
    calls_.push_back(call);
    vcl::TDesignerRegistry::RegisterComponents(page, classes);
  }

  void RegisterPropertyEditor(const vcl::TTypeInfo* propertyType,
                              const vcl::TClassInfo* componentClass,
                              const vcl::AnsiString& propertyName,
                              vcl::TPropertyEditorClass editorClass) override {
    calls_.push_back(std::string("RegisterPropertyEditor ") + NameOf(propertyType) + " " +
                     NameOf(componentClass) + " " + propertyName + " " +
                     (editorClass != nullptr ? editorClass->Name : "*"));
    vcl::TDesignerRegistry::RegisterPropertyEditor(propertyType, componentClass, propertyName,
                                                   editorClass);
  }

 private:
  static const char* NameOf(const vcl::TTypeInfo* type) {
    return type != nullptr ? type->Name : "*";
  }

  std::vector<std::string> calls_;
};

}  // namespace testing_support
