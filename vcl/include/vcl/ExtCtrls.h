// More controls: the panel.
#pragma once

#include <cstdint>

#include <vcl/Controls.h>

namespace vcl {

enum class TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
extern const TEnumTypeInfo kTPanelBevelType;

// A frame for other controls, with an outer and an inner bevel; its aligned controls share
// what lies inside the bevels and the border.
class TPanel : public TWinControl {
 public:
  static const TClassInfo StaticClassInfo;
  const TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  explicit TPanel(TComponent* owner);

  using TControl::Caption;
  using TControl::SetCaption;
  TPanelBevel BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TPanelBevel v);
  TPanelBevel BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TPanelBevel v);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int v);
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
