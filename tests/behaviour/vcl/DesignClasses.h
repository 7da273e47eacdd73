// Small classes with one published property of each kind, for the designer tests.
#pragma once

#include <cstdint>
#include <memory>

#include <vcl/Classes.h>

namespace design_test {

using vcl::AnsiString;

// Declares sample components whose published properties differ in type, so that tests can see how
// the designer treats each of them. TGadget carries the variety and owns a string list and a TPen;
// TBigGadget inherits it all, and TLabel stands outside that family. Values live in plain members
// behind getters and setters, which the tables in the source file bind to names.
enum class TColour : std::uint8_t { Red, Green, Blue };
using TColours = vcl::TSet<TColour>;
// Without extern, a const object at namespace scope would be local to each source file, and type
// infos compared by address would not match.
extern const vcl::TEnumTypeInfo kColourType;
extern const vcl::TSetTypeInfo kColoursType;

// An owned object with a property of its own.
class TPen : public vcl::TPersistent {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  int Width() const { return width_; }
  void SetWidth(int v) { width_ = v; }

 private:
  int width_ = 1;
};

class TGadget : public vcl::TComponent {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  using vcl::TComponent::TComponent;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }
  // A narrow integer, from -128 to 127, published like any other integer.
  std::int8_t Level() const { return level_; }
  void SetLevel(std::int8_t v) { level_ = v; }
  TColour Colour() const { return colour_; }
  void SetColour(TColour v) { colour_ = v; }
  TColours Colours() const { return colours_; }
  void SetColours(TColours v) { colours_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  // Lines and Pen return borrowed pointers that are never null and live as long as the gadget.
  // Neither has a setter: a caller changes the object itself.
  vcl::TStrings* Lines() const { return lines_.get(); }
  TPen* Pen() const { return pen_.get(); }
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }

 private:
  AnsiString caption_;
  std::int8_t level_ = 0;
  TColour colour_ = TColour::Red;
  TColours colours_;
  bool visible_ = false;
  std::unique_ptr<vcl::TStringList> lines_ = std::make_unique<vcl::TStringList>();
  std::unique_ptr<TPen> pen_ = std::make_unique<TPen>();
  AnsiString hint_;
};

// Derives from TGadget and adds nothing.
class TBigGadget : public TGadget {
 public:
  // Its own class info lets a registration name this class without touching TGadget.
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  using TGadget::TGadget;
};

// Another component with a Caption of its own.
class TLabel : public vcl::TComponent {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  using vcl::TComponent::TComponent;
  // Has the same name and type as TGadget's Caption, so only the class can tell the two apart when
  // an editor is chosen.
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }

 private:
  AnsiString caption_;
};

// The published property of that name of object's class.
const vcl::TPropInfo& Prop(const vcl::TPersistent& object, const char* name);

}  // namespace design_test
