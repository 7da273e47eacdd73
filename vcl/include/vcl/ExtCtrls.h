// More controls: the panel.
#pragma once

#include <cstdint>

#include <vcl/Controls.h>

namespace vcl {

// How a panel's bevel is drawn.
enum class TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
// The type information of TPanelBevel.
extern const TEnumTypeInfo kTPanelBevelType;

// A frame for other controls, with an outer and an inner bevel; its aligned controls share
// what lies inside the bevels and the border.
class TPanel : public TWinControl {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  explicit TPanel(TComponent* owner);

  // Published here.
  using TControl::Caption;
  using TControl::SetCaption;
  // The outer bevel.
  TPanelBevel BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TPanelBevel v);
  // The inner bevel.
  TPanelBevel BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TPanelBevel v);
  // The width of each bevel, in pixels.
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int v);
  // The space between the bevels, in pixels.
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int v);

  TRect AlignRect() const override;

 private:
  TPanelBevel bevel_outer_ = TPanelBevel::bvRaised;
  TPanelBevel bevel_inner_ = TPanelBevel::bvNone;
  int bevel_width_ = 1;
  int border_width_ = 0;
};

}  // namespace vcl
