// Forms: the top-level window, built from its stored layout, shown modally.
#pragma once

#include <cstdint>
#include <functional>

#include <vcl/Controls.h>
#include <vcl/Dialogs.h>

namespace vcl {

// How a form's frame is drawn and whether it can be sized.
enum class TFormBorderStyle : std::uint8_t {
  bsNone,
  bsSingle,
  bsSizeable,
  bsDialog,
  bsToolWindow,
  bsSizeToolWin
};
// The type information of TFormBorderStyle.
extern const TEnumTypeInfo kTFormBorderStyleType;

// The buttons of a form's title bar.
enum class TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
// A set of them.
using TBorderIcons = TSet<TBorderIcon>;
// The type information of TBorderIcon and TBorderIcons.
extern const TEnumTypeInfo kTBorderIconType;
extern const TSetTypeInfo kTBorderIconsType;

// Where a form is placed when it is shown.
enum class TPosition : std::uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter
};
// The type information of TPosition.
extern const TEnumTypeInfo kTPositionType;

// A form. Its Width and Height are those of its client area: the frame around it is the back
// end's. A form class with a stored layout builds its controls in its constructor:
//   TMyForm(TComponent* owner) : TForm(owner) { ReadLayout(); /* bind fields */ DoCreate(); }
//   ~TMyForm() override { DoDestroy(); }
class TForm : public TWinControl {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  // A form without a layout.
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Published here.
  using TControl::Caption;
  using TControl::SetCaption;
  // The client area's size; a form's is its size.
  int ClientWidth() const override { return Width(); }
  void SetClientWidth(int v) { SetWidth(v); }
  // The client area's height.
  int ClientHeight() const override { return Height(); }
  void SetClientHeight(int v) { SetHeight(v); }
  // How the frame is drawn.
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle v) { border_style_ = v; }
  // The buttons of the title bar.
  TBorderIcons BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons v) { border_icons_ = v; }
  // Where the form is placed when shown.
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  // The background colour.
  TColor Color() const { return color_; }
  void SetColor(TColor v) { color_ = v; }
  // Kept as the form file has them; the layout is always at 96 pixels per inch.
  bool OldCreateOrder() const { return old_create_order_; }
  void SetOldCreateOrder(bool v) { old_create_order_ = v; }
  // As the form file has it.
  int PixelsPerInch() const { return pixels_per_inch_; }
  void SetPixelsPerInch(int v) { pixels_per_inch_ = v; }
  // As the form file has it.
  int TextHeight() const { return text_height_; }
  void SetTextHeight(int v) { text_height_ = v; }

  // Called once the form is made.
  const TNotifyEvent& OnCreate() const { return on_create_; }
  void SetOnCreate(const TNotifyEvent& v) { on_create_ = v; }
  // Called when the form is shown.
  const TNotifyEvent& OnShow() const { return on_show_; }
  void SetOnShow(const TNotifyEvent& v) { on_show_ = v; }
  // Called as the form is destroyed.
  const TNotifyEvent& OnDestroy() const { return on_destroy_; }
  void SetOnDestroy(const TNotifyEvent& v) { on_destroy_ = v; }

  // Shows the form modally, running OnShow, and returns once it is closed: its modal result,
  // mrCancel when it was closed without one. A modal handler, when one is installed, operates
  // the form in place of the platform's display.
  int ShowModal();
  // Closes the form: a modal display ends with mrCancel. The close box does the same.
  void Close();
  bool Modal() const { return modal_; }
  // Setting a result other than mrNone ends a modal display.
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int v) { modal_result_ = v; }

 protected:
  // Reads the layout stored under the class's name (EResNotFound when there is none).
  void ReadLayout();
  // Runs OnCreate: the last step of a form class's constructor.
  void DoCreate();
  // Runs OnDestroy, once: the first step of a form class's destructor, while the object its
  // handlers belong to is whole. An exception from it is shown as an error box.
  void DoDestroy() noexcept;

 private:
  TFormBorderStyle border_style_ = TFormBorderStyle::bsSizeable;
  TBorderIcons border_icons_{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize,
                             TBorderIcon::biMaximize};
  TPosition position_ = TPosition::poDesigned;
  TColor color_ = clBtnFace;
  bool old_create_order_ = false;
  int pixels_per_inch_ = kScreenPixelsPerInch;
  int text_height_ = 13;
  TNotifyEvent on_create_;
  TNotifyEvent on_show_;
  TNotifyEvent on_destroy_;
  bool created_ = false;
  bool destroyed_ = false;
  bool modal_ = false;
  int modal_result_ = mrNone;
};

// Operates a modal form in place of the platform's display: for tests, and for hosts without a
// display. While one is installed, ShowModal runs OnShow, then calls it with the form; the form
// counts as closed when it returns. An empty handler restores the platform's display.
using TModalHandler = std::function<void(TForm&)>;
// Installs handler (see TModalHandler).
void SetModalHandler(TModalHandler handler);

// Installs a modal handler for the life of a scope, then puts back the one before.
class TModalHandlerScope {
 public:
  // Installs handler until the scope ends.
  explicit TModalHandlerScope(TModalHandler handler);
  ~TModalHandlerScope();
  TModalHandlerScope(const TModalHandlerScope&) = delete;
  TModalHandlerScope& operator=(const TModalHandlerScope&) = delete;

 private:
  TModalHandler previous_;
};

}  // namespace vcl
