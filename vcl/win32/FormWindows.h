// The windows of a form while it is shown: one per control, laid out as the controls are and
// kept in step with them after each event.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

#include "ControlWindow.h"

namespace vcl::win32 {

class FormWindows final : public ControlHost {
 public:
  // Makes the frame and the controls' windows, hidden, the frame owned by `owner` (may be
  // null). Raises vcl::Exception when a window cannot be made.
  FormWindows(TForm& form, HWND owner);
  ~FormWindows();
  FormWindows(const FormWindows&) = delete;
  FormWindows& operator=(const FormWindows&) = delete;

  HWND Frame() const { return frame_; }
  TForm& Form() const { return form_; }

  // Shows the frame, active, with the focus on the first control of the tab order.
  void Show();
  // The display is over: the form has a modal result, failed, or its frame is gone or hidden.
  bool Done() const;
  // An exception of the code run is raised again by RethrowFailure.
  void Run(const std::function<void()>& code) noexcept override;
  void RethrowFailure() const;

  void Clicked(HWND button) override;
  Scaling FormScaling() const override { return scale_; }
  // The same for the button whose window has that control id.
  void ClickedId(int id);
  // Escape and Enter with no button of theirs focused: the Cancel or Default button, if any.
  void Press(bool (TButton::*role)() const);

 private:
  void MakeChildren(TWinControl& parent, HWND parentWindow);
  HFONT FontFor(const TFont& font);
  void Sync();

  TForm& form_;
  Scaling scale_;
  HWND frame_ = nullptr;
  std::unique_ptr<ControlWindow> frameRecord_;
  std::vector<std::unique_ptr<ControlWindow>> controls_;
  std::vector<std::pair<AnsiString, HFONT>> fonts_;  // by face, height, style, charset
  std::exception_ptr failure_;
};

}  // namespace vcl::win32
