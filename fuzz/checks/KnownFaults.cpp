/*
 * Recognises known reader faults, either from the parsed form or from the wording of a refusal.
 * The form tests pass a predicate to one of three walkers, for properties, values or objects, and
 * the value walker is built on the property walker. Each walk stops at its first match and leaves
 * the form unchanged.
 */
#include "KnownFaults.h"

#include <functional>
#include <initializer_list>

#include <vcl/SysUtils.h>

namespace formchecks::known {

namespace {
using vcl::form::TFormObject;
using vcl::form::TFormProperty;
using vcl::form::TFormValue;

// Visits every property of the tree, those of collection items at any depth included, and
// stops at the first that passes the test.
class TPropertySearch {
 public:
  explicit TPropertySearch(std::function<bool(const TFormProperty&)> test)
      : test_(std::move(test)) {}

  bool In(const TFormObject& o) {
    for (const TFormProperty& p : o.Properties)
      if (In(p)) return true;
    for (const TFormObject& child : o.Children)
      if (In(child)) return true;
    return false;
  }

 private:
  // Tests the property before going into its value. The two private overloads call each other,
  // which is how items nested in items are reached.
  bool In(const TFormProperty& p) { return test_(p) || In(p.Value); }
  bool In(const TFormValue& v) {
    // An element is not a property, but it may hold items whose properties must be visited.
    for (const TFormValue& element : v.List)
      if (In(element)) return true;
    for (const auto& item : v.Items)
      for (const TFormProperty& p : item.Properties)
        if (In(p)) return true;
    return false;
  }

  std::function<bool(const TFormProperty&)> test_;
};

// The same for every value, those inside lists and collection items included.
bool AnyValue(const TFormObject& form, const std::function<bool(const TFormValue&)>& test) {
  // A named std::function, so that the lambda can call itself. It follows lists only:
  // TPropertySearch visits the properties of items and hands their values back to it.
  std::function<bool(const TFormValue&)> inValue = [&](const TFormValue& v) {
    if (test(v)) return true;
    for (const TFormValue& element : v.List)
      if (inValue(element)) return true;
    return false;
  };
  return TPropertySearch([&](const TFormProperty& p) { return inValue(p.Value); }).In(form);
}

bool AnyObject(const TFormObject& form, const std::function<bool(const TFormObject&)>& test) {
  if (test(form)) return true;
  for (const TFormObject& child : form.Children)
    if (AnyObject(child, test)) return true;
  return false;
}

// Only text is lowered, so words must be given in lower case: "END" matches "end".
bool IsOneOf(const std::string& text, std::initializer_list<const char*> words) {
  const std::string lower = vcl::LowerCase(text);
  for (const char* word : words)
    if (lower == word) return true;
  return false;
}

// 255 bytes still pass; 256 do not.
bool Overlong(const std::string& name) { return name.size() > 255; }
}  // namespace

// Depends on the message's wording: if that changes, this must change with it.
bool NameClash(const std::string& refusal) {
  return refusal.find("already exists") != std::string::npos;
}

bool KeywordPropertyName(const TFormObject& form) {
  // Only the part before the first dot counts: "End.Size" matches, "Size.End" does not. Without a
  // dot, find gives npos and substr takes the whole name.
  return TPropertySearch([](const TFormProperty& p) {
           return IsOneOf(p.Name.substr(0, p.Name.find('.')),
                          {"end", "object", "inherited", "inline"});
         })
      .In(form);
}

bool OverlongName(const TFormObject& form) {
  return AnyObject(
             form,
             [](const TFormObject& o) { return Overlong(o.Name) || Overlong(o.ClassName); }) ||
         TPropertySearch([](const TFormProperty& p) { return Overlong(p.Name); }).In(form) ||
         AnyValue(form, [](const TFormValue& v) {
           // Identifiers and set elements are names held as values; a long value of another type
           // does not count.
           if (v.Type == vcl::TValueType::vaIdent && Overlong(v.Bytes)) return true;
           for (const std::string& element : v.Set)
             if (Overlong(element)) return true;
           return false;
         });
}

bool ClassNameReadAsPrefix(const TFormObject& form) {
  // 240 is 0xF0, the first length whose upper four bits are all set; 239 is 0xEF and does not
  // match.
  return AnyObject(form, [](const TFormObject& o) { return o.ClassName.size() >= 240; });
}

bool WideItemOrder(const TFormObject& form) {
  return AnyValue(form, [](const TFormValue& v) {
    // The stored type decides, not the number: an order of 1 held as vaInt64 matches. Items
    // without an order are passed over.
    for (const auto& item : v.Items)
      if (item.Order && item.Order->Type == vcl::TValueType::vaInt64) return true;
    return false;
  });
}

bool OverlongNameRefusal(const std::string& refusal) {
  return refusal.find("is longer than 255") != std::string::npos;
}

bool IdentifierSpelledAsConstant(const TFormObject& form) {
  return AnyValue(form, [](const TFormValue& v) {
    // The type is tested too, so a string value "true" does not match while an identifier True
    // does.
    return v.Type == vcl::TValueType::vaIdent && IsOneOf(v.Bytes, {"false", "true", "nil", "null"});
  });
}

}  // namespace formchecks::known
