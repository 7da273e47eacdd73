// Controls: TControl, placed inside a TWinControl, which holds and lays out other controls.
// Positions are in pixels at 96 dpi, relative to the parent's client area; alignment is worked
// out here, so every back end puts every control at the same pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>

namespace vcl {

class TWinControl;
class TForm;

// Where a control sits in its parent: fixed, or along one side of what the controls before it
// left, or in all that is left.
enum class TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
// The type information of TAlign.
extern const TEnumTypeInfo kTAlignType;

// A rectangle in pixels: Left and Top inside, Right and Bottom just outside.
struct TRect {
  // The edges.
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  // Right - Left.
  int Width() const { return Right - Left; }
  // Bottom - Top.
  int Height() const { return Bottom - Top; }
  // Equal when every edge is.
  friend bool operator==(const TRect&, const TRect&) = default;
};

class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// A control: a rectangle on its parent, aligned, enabled, visible, with a font and a caption.
class TControl : public TComponent {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  explicit TControl(TComponent* owner);
  ~TControl() override;

  // The left edge on the parent, in pixels.
  int Left() const { return left_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  // The top edge on the parent, in pixels.
  int Top() const { return top_; }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  // The width in pixels.
  int Width() const { return width_; }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  // The height in pixels.
  int Height() const { return height_; }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // Moves and sizes the control; an aligned one keeps to its parent's alignment.
  void SetBounds(int left, int top, int width, int height);
  // The bounds as a rectangle on the parent.
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  // The size inside the control's frame; the same as its size unless a class says otherwise.
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }

  // The control it is in, or null.
  TWinControl* Parent() const { return parent_; }
  // Moves the control into parent (null takes it out of its parent).
  void SetParent(TWinControl* parent);
  // The form the control is on, or null.
  TForm* ParentForm() const;

  // How the control aligns in its parent.
  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  // Whether the control takes input.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  // Whether the control is shown.
  bool Visible() const { return visible_; }
  void SetVisible(bool v);

  // The control's own font. While ParentFont is true, it follows the parent's font; changing
  // the font makes ParentFont false.
  TFont* Font() const { return font_.get(); }
  void SetFont(const TFont* font);
  // Whether the control follows its parent's font.
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool v);

  // Streaming: a control is stored inside its parent.
  void SetParentComponent(TComponent* parent) override;
  // True: a control is stored inside its parent.
  bool HasParent() const override { return true; }

 protected:
  // The caption, published by the classes that show one.
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }
  // Called when the size changed; a TWinControl lays out its controls again.
  virtual void Resized() {}
  // Called after the font changed; a TWinControl passes it on to the controls that follow it.
  virtual void FontChanged() {}

 private:
  friend class TWinControl;
  void FollowParentFont();
  void MoveTo(const TRect& bounds);

  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TWinControl* parent_ = nullptr;
  TAlign align_ = TAlign::alNone;
  bool enabled_ = true;
  bool visible_ = true;
  AnsiString caption_;
  std::unique_ptr<TFont> font_;
  bool parent_font_ = true;
  bool following_parent_ = false;
};

// A control that holds controls and lays out those aligned in it.
class TWinControl : public TControl {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }

  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // The controls inside this one, in the order they were put in.
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // The control at index.
  TControl* Controls(int index) const;

  // The place in the parent's tab order, from 0; -1 without a parent. Setting it moves the
  // control there (a value past the end moves it to the end).
  int TabOrder() const;
  void SetTabOrder(int v);
  // The child windows in tab order.
  std::vector<TWinControl*> TabList() const { return tab_list_; }

  // The area the aligned controls share: the client area less the control's own borders.
  virtual TRect AlignRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
  // Lays out the aligned controls again.
  void Realign();

  // Streaming: the controls inside this one that the root owns.
  void GetChildren(const std::function<void(TComponent*)>& proc,
                   const TComponent* root) const override;

 protected:
  void Resized() override { Realign(); }
  void FontChanged() override;

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control) noexcept;

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tab_list_;
  int pending_tab_order_ = -1;
  bool aligning_ = false;
};

}  // namespace vcl
