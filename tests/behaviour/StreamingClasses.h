// Small classes for the streaming tests: a form with published methods and an event, and a
// control that can hold other controls and has an event of its own.
#pragma once

#include <string>
#include <vector>

#include <vcl/Classes.h>

namespace streaming_test {

using vcl::AnsiString;
using TNotify = vcl::TEvent<vcl::TObject*>;

class TTestForm : public vcl::TComponent {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  using vcl::TComponent::TComponent;

  const TNotify& OnShow() const { return on_show_; }
  void SetOnShow(const TNotify& v) { on_show_ = v; }

  // Published methods; each records its call.
  void FormShow(vcl::TObject* sender);
  void btnDeleteClick(vcl::TObject* sender);
  void Resized(vcl::TObject* sender, int width);
  void KeyDown(vcl::TObject* sender, int& key);  // clears the key it handles

  std::vector<std::string> calls;

 private:
  TNotify on_show_;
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
  const TNotify& OnClick() const { return on_click_; }
  void SetOnClick(const TNotify& v) { on_click_ = v; }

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
  TNotify on_click_;
  TTestControl* parent_ = nullptr;
};

// RegisterClass for the test classes and TovWinFax; repeatable.
void RegisterStreamingClasses();

// Every published property of the component and of each component it owns, as text: equal
// snapshots mean nothing changed.
std::string Snapshot(const vcl::TComponent& component);

}  // namespace streaming_test
