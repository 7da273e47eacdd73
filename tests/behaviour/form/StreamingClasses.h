// Small classes for the streaming tests: a form with published methods and an event, a control
// that can hold other controls and has an event of its own, and a label with set properties, one
// of them in its font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vcl/Classes.h>

namespace streaming_test {

using vcl::AnsiString;
using vcl::TNotifyEvent;

// The event signatures of this module's own parameter lists, defined in StreamingClasses.cpp.
extern const vcl::TMethodSignature kResizeEventSignature;  // (TObject* sender, int width)
extern const vcl::TMethodSignature kKeyEventSignature;     // (TObject* sender, int& key)

}  // namespace streaming_test

template <>
struct vcl::TSignatureOf<vcl::TObject*, int> {
  static constexpr const vcl::TMethodSignature* Value = &streaming_test::kResizeEventSignature;
};
template <>
struct vcl::TSignatureOf<vcl::TObject*, int&> {
  static constexpr const vcl::TMethodSignature* Value = &streaming_test::kKeyEventSignature;
};

namespace streaming_test {

using TResizeEvent = vcl::TEvent<vcl::TObject*, int>;
using TKeyEvent = vcl::TEvent<vcl::TObject*, int&>;

class TTestForm : public vcl::TComponent {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  using vcl::TComponent::TComponent;

  const TNotifyEvent& OnShow() const { return on_show_; }
  void SetOnShow(const TNotifyEvent& v) { on_show_ = v; }

  // Published methods; each records its call.
  void FormShow(vcl::TObject* sender);
  void btnDeleteClick(vcl::TObject* sender);
  void Resized(vcl::TObject* sender, int width);
  void KeyDown(vcl::TObject* sender, int& key);  // clears the key it handles

  std::vector<std::string> calls;

 private:
  TNotifyEvent on_show_;
};

class TTestControl : public vcl::TComponent {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  using vcl::TComponent::TComponent;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }
  int Left() const { return left_; }
  void SetLeft(int v) { left_ = v; }
  const TNotifyEvent& OnClick() const { return on_click_; }
  void SetOnClick(const TNotifyEvent& v) { on_click_ = v; }

  // The control it was stored inside; null when that was the form.
  TTestControl* Parent() const { return parent_; }
  void SetParent(TTestControl* parent) { parent_ = parent; }

  void SetParentComponent(vcl::TComponent* parent) override {
    parent_ = dynamic_cast<TTestControl*>(parent);
  }
  bool HasParent() const override { return parent_ != nullptr; }
  // The controls inside this one, in the order the root owns them.
  void GetChildren(const std::function<void(vcl::TComponent*)>& proc,
                   const vcl::TComponent* root) const override;

 private:
  AnsiString caption_;
  int left_ = 0;
  TNotifyEvent on_click_;
  TTestControl* parent_ = nullptr;
};

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = vcl::TSet<TFontStyle>;
extern const vcl::TEnumTypeInfo kFontStyleType;
extern const vcl::TSetTypeInfo kFontStylesType;

enum class TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = vcl::TSet<TAnchorKind>;
extern const vcl::TEnumTypeInfo kAnchorKindType;
extern const vcl::TSetTypeInfo kAnchorsType;

// The font a label owns, stored as Font.Name and Font.Style; Style declares no default.
class TTestFont : public vcl::TPersistent {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& v) { name_ = v; }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v) { style_ = v; }

 private:
  AnsiString name_;
  TFontStyles style_;
};

// A label: its anchors default to [akLeft, akTop]; its font is its own.
class TTestLabel : public vcl::TComponent {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  using vcl::TComponent::TComponent;

  static constexpr TAnchors kDefaultAnchors{TAnchorKind::akLeft, TAnchorKind::akTop};

  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors v) { anchors_ = v; }
  TTestFont* Font() { return &font_; }
  const TResizeEvent& OnResize() const { return on_resize_; }
  void SetOnResize(const TResizeEvent& v) { on_resize_ = v; }

 private:
  TAnchors anchors_ = kDefaultAnchors;
  TTestFont font_;
  TResizeEvent on_resize_;
};

// RegisterClass for the test classes and TovWinFax; repeatable.
void RegisterStreamingClasses();

// Every published property of the component and of each component it owns, as text: equal
// snapshots mean nothing changed.
std::string Snapshot(const vcl::TComponent& component);

}  // namespace streaming_test
