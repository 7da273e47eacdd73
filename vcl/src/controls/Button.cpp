/*
 * Describes a button's streamed properties, passes a click to its handler and then to the form,
 * and interprets the ampersands in captions.
 */
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

namespace vcl {

namespace {
using B = TButton;
constexpr TPropInfo kButtonProperties[] = {
    StringProperty<&B::Caption, &B::SetCaption>("Caption"),
    WithDefault(BooleanProperty<&B::Default, &B::SetDefault>("Default"), 0),
    WithDefault(BooleanProperty<&B::Cancel, &B::SetCancel>("Cancel"), 0),
    WithDefault(IntegerProperty<&B::ModalResult, &B::SetModalResult>("ModalResult"), 0),
    EventProperty<&B::OnClick, &B::SetOnClick>("OnClick"),
};
}  // namespace

constinit const TClassInfo TButton::StaticClassInfo{"TButton", &TWinControl::StaticClassInfo,
                                                    kButtonProperties, NewInstanceOf<TButton>};

TButton::TButton(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 75, 25); }

void TButton::Click() {
  if (!Enabled()) return;
  on_click_(this);
  // Read after the handler, which can thus still change the result; mrNone leaves the form's
  // result alone.
  if (modal_result_ != mrNone)
    if (TForm* form = ParentForm()) form->SetModalResult(modal_result_);
}

// A doubled ampersand is skipped as a pair, so "A&&B&c" gives 'C'. Without a marked character the
// result is 0.
char AccessKey(const AnsiString& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return UpperCase(caption.substr(i + 1, 1))[0];
    ++i;
  }
  return 0;
}

AnsiString StripAccessKey(const AnsiString& caption) {
  AnsiString shown;
  for (size_t i = 0; i < caption.size(); ++i) {
    // The character after an ampersand is taken as it is: "R&&D &x" shows "R&D x". A final
    // ampersand stays.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

}  // namespace vcl
