/*
 * Describes a panel's bevels and border and keeps the controls aligned inside them. A setter that
 * changes the frame calls Realign, which asks AlignRect for the space that remains.
 */
#include <vcl/ExtCtrls.h>

namespace vcl {

namespace {
constexpr const char* kBevelNames[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};

using P = TPanel;
constexpr TPropInfo kPanelProperties[] = {
    WithDefault(EnumProperty<&P::BevelInner, &P::SetBevelInner>("BevelInner", kTPanelBevelType),
                static_cast<int>(TPanelBevel::bvNone)),
    WithDefault(EnumProperty<&P::BevelOuter, &P::SetBevelOuter>("BevelOuter", kTPanelBevelType),
                static_cast<int>(TPanelBevel::bvRaised)),
    WithDefault(IntegerProperty<&P::BevelWidth, &P::SetBevelWidth>("BevelWidth"), 1),
    WithDefault(IntegerProperty<&P::BorderWidth, &P::SetBorderWidth>("BorderWidth"), 0),
    StringProperty<&P::Caption, &P::SetCaption>("Caption"),
};
}  // namespace

constinit const TEnumTypeInfo kTPanelBevelType{"TPanelBevel", kBevelNames};

constinit const TClassInfo TPanel::StaticClassInfo{"TPanel", &TWinControl::StaticClassInfo,
                                                   kPanelProperties, NewInstanceOf<TPanel>};

TPanel::TPanel(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 41); }

void TPanel::SetBevelOuter(TPanelBevel v) {
  bevel_outer_ = v;
  Realign();
}

void TPanel::SetBevelInner(TPanelBevel v) {
  bevel_inner_ = v;
  Realign();
}

void TPanel::SetBevelWidth(int v) {
  // Zero is refused because a bevel is switched off by its style, bvNone, not by its width.
  if (v < 1) throw ERangeError("A bevel is at least 1 pixel wide, not " + IntToStr(v));
  bevel_width_ = v;
  Realign();
}

void TPanel::SetBorderWidth(int v) {
  if (v < 0) throw ERangeError("A border width is not negative: " + IntToStr(v));
  border_width_ = v;
  Realign();
}

// The border counts once and the width once for each bevel in use: border 3 with two bevels of
// width 2 gives an inset of 7 on every side. A panel smaller than its frame yields a negative
// size, which Realign turns into 0 for the controls.
TRect TPanel::AlignRect() const {
  int inset = border_width_;
  if (bevel_outer_ != TPanelBevel::bvNone) inset += bevel_width_;
  if (bevel_inner_ != TPanelBevel::bvNone) inset += bevel_width_;
  TRect r = TWinControl::AlignRect();
  r.Left += inset;
  r.Top += inset;
  r.Right -= inset;
  r.Bottom -= inset;
  return r;
}

}  // namespace vcl
