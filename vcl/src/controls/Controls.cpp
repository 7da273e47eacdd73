/*
 * Maintains the tree of controls: parent links, child and tab lists, fonts taken over from the
 * parent, and alignment. Changes to an aligned control end in the parent's Realign, which divides
 * AlignRect among the visible children and places them with MoveTo. A font change travels from the
 * font's OnChange through FontChanged to the children that follow their parent. A parent does not
 * delete its children; its destructor only clears their links.
 */
#include <vcl/Controls.h>
#include <vcl/Forms.h>

#include <algorithm>

namespace vcl {

namespace {
constexpr const char* kAlignNames[] = {"alNone", "alTop",   "alBottom",
                                       "alLeft", "alRight", "alClient"};

constexpr TPropInfo kControlProperties[] = {
    IntegerProperty<&TControl::Left, &TControl::SetLeft>("Left"),
    IntegerProperty<&TControl::Top, &TControl::SetTop>("Top"),
    IntegerProperty<&TControl::Width, &TControl::SetWidth>("Width"),
    IntegerProperty<&TControl::Height, &TControl::SetHeight>("Height"),
    WithDefault(EnumProperty<&TControl::Align, &TControl::SetAlign>("Align", kTAlignType), 0),
    WithDefault(BooleanProperty<&TControl::Enabled, &TControl::SetEnabled>("Enabled"), 1),
    ClassProperty<&TControl::Font>("Font"),
    WithDefault(BooleanProperty<&TControl::ParentFont, &TControl::SetParentFont>("ParentFont"), 1),
    WithDefault(BooleanProperty<&TControl::Visible, &TControl::SetVisible>("Visible"), 1),
};

constexpr TPropInfo kWinControlProperties[] = {
    WithDefault(IntegerProperty<&TWinControl::TabOrder, &TWinControl::SetTabOrder>("TabOrder"), -1),
};

// The order in which the aligned controls take their share, and within one alignment the
// order of their places: top-most first along the top, bottom-most first along the bottom.
constexpr TAlign kAlignOrder[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight,
                                  TAlign::alClient};

// Bottom and right compare the far edges. Equal edges, and client controls, count as neither
// before the other, so the stable sort keeps their order of insertion.
bool Before(TAlign align, const TControl& a, const TControl& b) {
  switch (align) {
    case TAlign::alTop:
      return a.Top() < b.Top();
    case TAlign::alBottom:
      return a.Top() + a.Height() > b.Top() + b.Height();
    case TAlign::alLeft:
      return a.Left() < b.Left();
    case TAlign::alRight:
      return a.Left() + a.Width() > b.Left() + b.Width();
    default:
      return false;
  }
}
}  // namespace

constinit const TEnumTypeInfo kTAlignType{"TAlign", kAlignNames};

constinit const TClassInfo TControl::StaticClassInfo{"TControl", &TComponent::StaticClassInfo,
                                                     kControlProperties};
constinit const TClassInfo TWinControl::StaticClassInfo{"TWinControl", &TControl::StaticClassInfo,
                                                        kWinControlProperties};

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {
  font_->OnChange = [this] {
    // A font changed directly stops following the parent; the copy made by FollowParentFont must
    // not, which is what the flag tells apart.
    if (!following_parent_) parent_font_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
  // Cuts the callback, so that the font cannot call into a control that is being destroyed.
  font_->OnChange = nullptr;
  if (parent_ == nullptr) return;
  TWinControl* parent = parent_;
  // The control leaves the parent's lists before the parent realigns, or Realign would place a
  // control that is half gone.
  parent_ = nullptr;
  parent->RemoveControl(this);
  if (align_ == TAlign::alNone) return;
  try {
    parent->Realign();
  } catch (...) {  // out of memory: the controls left keep their places
  }
}

// Negative sizes become 0. For an aligned control these bounds are a request: the parent places it
// again at once, using its position for the order and its height or width for the share.
void TControl::SetBounds(int left, int top, int width, int height) {
  MoveTo({left, top, left + std::max(width, 0), top + std::max(height, 0)});
  if (parent_ != nullptr && align_ != TAlign::alNone) parent_->Realign();
}

// Does not tell the parent, so Realign can call it for a child without starting over. Resized runs
// last, when all four fields hold the new values, and only if the size changed.
void TControl::MoveTo(const TRect& bounds) {
  const bool resized = bounds.Width() != width_ || bounds.Height() != height_;
  left_ = bounds.Left;
  top_ = bounds.Top;
  width_ = bounds.Width();
  height_ = bounds.Height();
  if (resized) Resized();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Climbs from the new parent to the top before anything changes; meeting this control there
  // would close a loop.
  for (const TControl* p = parent; p != nullptr; p = p->parent_)
    if (p == this) throw EInvalidOperation("A control cannot be placed inside itself");
  if (parent_ != nullptr) {
    // The old parent closes the gap while this control is already off its list.
    parent_->RemoveControl(this);
    if (align_ != TAlign::alNone) parent_->Realign();
  }
  // Must be set before the calls below: SetTabOrder and FollowParentFont both read the parent.
  parent_ = parent;
  if (parent_ == nullptr) return;
  parent_->InsertControl(this);
  if (parent_font_) FollowParentFont();
  if (align_ != TAlign::alNone) parent_->Realign();
}

// Climbs to the topmost control, starting with this one, so a form without a parent finds itself.
// The result is null when the top is not a form.
TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

void TControl::SetAlign(TAlign v) {
  if (v == align_) return;
  align_ = v;
  // Needed for alNone too, since the other controls can then take the space given up.
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // Hidden controls take no share, so the others must be laid out again.
  if (parent_ != nullptr && align_ != TAlign::alNone) parent_->Realign();
}

void TControl::SetFont(const TFont* font) {
  // Copies the values and keeps this control's own font object. The copy reports a change, so the
  // control stops following its parent; null is ignored.
  if (font != nullptr) font_->Assign(*font);
}

void TControl::SetParentFont(bool v) {
  parent_font_ = v;
  // Without a parent nothing is copied yet; SetParent does it later.
  if (v) FollowParentFont();
}

void TControl::FollowParentFont() {
  if (parent_ == nullptr) return;
  following_parent_ = true;
  try {
    font_->Assign(*parent_->Font());
  } catch (...) {
    // Left set, the flag would make later direct font changes look like copies from the parent.
    following_parent_ = false;
    throw;
  }
  following_parent_ = false;
}

void TControl::SetParentComponent(TComponent* parent) {
  auto* control = dynamic_cast<TWinControl*>(parent);
  // A null parent ends here as well.
  if (control == nullptr)
    throw EInvalidOperation(AnsiString("A ") + ClassName() + " is placed only inside a control");
  SetParent(control);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Controls that outlive this one (owned elsewhere) are left without a parent.
  for (TControl* c : controls_) c->parent_ = nullptr;
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw EInvalidOperation("Control index out of bounds (" + IntToStr(index) + ")");
  return controls_[static_cast<size_t>(index)];
}

// Without a parent this is the order asked for; with one it is the place in the parent's tab list.
int TWinControl::TabOrder() const {
  if (Parent() == nullptr) return pending_tab_order_;
  const auto& list = Parent()->tab_list_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (Parent() == nullptr) {
    pending_tab_order_ = v;
    return;
  }
  auto& list = Parent()->tab_list_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Clamped after this control has left the list. Of three controls two remain, so 9 becomes 2,
  // the last place, and -1 becomes 0.
  const auto at = static_cast<size_t>(std::clamp(v, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  if (auto* window = dynamic_cast<TWinControl*>(control)) {
    tab_list_.push_back(window);
    // The control starts at the end of the tab list and moves if an order was set before it had a
    // parent. SetParent has set the parent by now; otherwise SetTabOrder would only store the
    // number again.
    if (window->pending_tab_order_ >= 0) window->SetTabOrder(window->pending_tab_order_);
    window->pending_tab_order_ = -1;
  }
}

void TWinControl::RemoveControl(TControl* control) noexcept {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  tab_list_.erase(std::remove(tab_list_.begin(), tab_list_.end(), control), tab_list_.end());
}

// Each copy changes the child's font, whose own callback carries the change further down.
void TWinControl::FontChanged() {
  for (TControl* c : controls_)
    if (c->ParentFont()) c->FollowParentFont();
}

void TWinControl::Realign() {
  // MoveTo may run Resized, which can lead back here; such a nested call returns and leaves the
  // layout to the outer one.
  if (aligning_) return;
  aligning_ = true;
  try {
    // What is left to share. From 100 by 80, a top control 20 high gets the full width, a left one
    // 30 wide gets 30 by 60 below it, and a client control gets the remaining 70 by 60.
    TRect free = AlignRect();
    for (TAlign align : kAlignOrder) {
      std::vector<TControl*> side;
      for (TControl* c : controls_)
        if (c->Align() == align && c->Visible()) side.push_back(c);
      std::stable_sort(side.begin(), side.end(), [align](const TControl* a, const TControl* b) {
        return Before(align, *a, *b);
      });
      // Client controls do not shrink the free space, so several of them get the same rectangle.
      for (TControl* c : side) {
        TRect r = free;
        switch (align) {
          case TAlign::alTop:
            r.Bottom = free.Top + c->Height();
            free.Top = r.Bottom;
            break;
          case TAlign::alBottom:
            r.Top = free.Bottom - c->Height();
            free.Bottom = r.Top;
            break;
          case TAlign::alLeft:
            r.Right = free.Left + c->Width();
            free.Left = r.Right;
            break;
          case TAlign::alRight:
            r.Left = free.Right - c->Width();
            free.Right = r.Left;
            break;
          default:
            break;
        }
        // Once earlier controls have used more than there was, the free space turns negative; the
        // size then becomes 0.
        if (r.Right < r.Left) r.Right = r.Left;
        if (r.Bottom < r.Top) r.Bottom = r.Top;
        c->MoveTo(r);
      }
    }
  } catch (...) {
    aligning_ = false;
    throw;
  }
  aligning_ = false;
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc,
                              const TComponent* root) const {
  // Children owned by another component than the root are left out.
  for (TControl* c : controls_)
    if (c->Owner() == root) proc(c);
}

}  // namespace vcl
