// Standard controls: the push button.
#pragma once

#include <vcl/Controls.h>

namespace vcl {

// A push button.
class TButton : public TWinControl {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  explicit TButton(TComponent* owner);

  // The letter after an ampersand is the access key: "&Delete" (D).
  using TControl::Caption;
  using TControl::SetCaption;
  // The button Enter presses, and the one Escape presses.
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; }
  // Whether Escape clicks the button.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  // Given to the form on a click, which ends a modal display; mrNone does not.
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int v) { modal_result_ = v; }

  // The handler a click calls.
  const TNotifyEvent& OnClick() const { return on_click_; }
  void SetOnClick(const TNotifyEvent& v) { on_click_ = v; }

  // What a click does: runs OnClick, then passes ModalResult to the form. A disabled button
  // cannot be clicked, so then it does nothing.
  void Click();

 private:
  bool default_ = false;
  bool cancel_ = false;
  int modal_result_ = 0;
  TNotifyEvent on_click_;
};

// The access key of a caption (the letter after a single ampersand, upper-cased), or 0.
char AccessKey(const AnsiString& caption);
// The caption as shown, without its ampersands ("&&" shows one).
AnsiString StripAccessKey(const AnsiString& caption);

}  // namespace vcl
