/*
 * Covers a form's life: reading its layout, the create and destroy events, and the modal run
 * between them. ShowModal hands the form to the installed handler, or to the platform if there is
 * none. The modal result carries the answer: setting it, as a button's click or Close does,
 * decides what ShowModal returns. SetModalHandler and TModalHandlerScope change the one handler
 * that all forms share.
 */
#include <vcl/Forms.h>
#include <vcl/RunThenCleanUp.h>
#include <vcl/backend/Platform.h>

namespace vcl {

namespace {
constexpr const char* kBorderStyleNames[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                             "bsDialog", "bsToolWindow", "bsSizeToolWin"};
constexpr const char* kBorderIconNames[] = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
constexpr const char* kPositionNames[] = {"poDesigned",        "poDefault",      "poDefaultPosOnly",
                                          "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter"};

using F = TForm;
constexpr TPropInfo kFormProperties[] = {
    WithDefault(
        SetProperty<&F::BorderIcons, &F::SetBorderIcons>("BorderIcons", kTBorderIconsType),
        TBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize}),
    WithDefault(
        EnumProperty<&F::BorderStyle, &F::SetBorderStyle>("BorderStyle", kTFormBorderStyleType),
        static_cast<int>(TFormBorderStyle::bsSizeable)),
    StringProperty<&F::Caption, &F::SetCaption>("Caption"),
    NotStored(IntegerProperty<&F::ClientHeight, &F::SetClientHeight>("ClientHeight")),
    NotStored(IntegerProperty<&F::ClientWidth, &F::SetClientWidth>("ClientWidth")),
    WithDefault(WithIdents(IntegerProperty<&F::Color, &F::SetColor>("Color"), kColorIdents),
                clBtnFace),
    BooleanProperty<&F::OldCreateOrder, &F::SetOldCreateOrder>("OldCreateOrder"),
    WithDefault(EnumProperty<&F::Position, &F::SetPosition>("Position", kTPositionType),
                static_cast<int>(TPosition::poDesigned)),
    EventProperty<&F::OnCreate, &F::SetOnCreate>("OnCreate"),
    EventProperty<&F::OnDestroy, &F::SetOnDestroy>("OnDestroy"),
    EventProperty<&F::OnShow, &F::SetOnShow>("OnShow"),
    IntegerProperty<&F::PixelsPerInch, &F::SetPixelsPerInch>("PixelsPerInch"),
    IntegerProperty<&F::TextHeight, &F::SetTextHeight>("TextHeight"),
};

// Created at first use and never deleted, so it can be reached while other static objects are
// built or destroyed.
TModalHandler& Handler() {
  static auto* handler = new TModalHandler;
  return *handler;
}
}  // namespace

constinit const TEnumTypeInfo kTFormBorderStyleType{"TFormBorderStyle", kBorderStyleNames};
constinit const TEnumTypeInfo kTBorderIconType{"TBorderIcon", kBorderIconNames};
constinit const TSetTypeInfo kTBorderIconsType{"TBorderIcons", kTBorderIconType};
constinit const TEnumTypeInfo kTPositionType{"TPosition", kPositionNames};

constinit const TClassInfo TForm::StaticClassInfo{"TForm", &TWinControl::StaticClassInfo,
                                                  kFormProperties, NewInstanceOf<TForm>};

TForm::TForm(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 320, 240); }

TForm::~TForm() {
  // A form that never got through DoCreate skips its destroy event.
  if (created_) DoDestroy();
}

// The layout is looked up under the form's class name; a form without one throws.
void TForm::ReadLayout() {
  if (!InitComponentRes(ClassName(), this))
    throw EResNotFound(AnsiString("Resource ") + ClassName() + " not found: the layout of " +
                       ClassName());
}

void TForm::DoCreate() {
  on_create_(this);
  // Only a form whose creation succeeded runs OnDestroy from here: one whose constructor
  // failed has no whole object left for the handler.
  created_ = true;
}

void TForm::DoDestroy() noexcept {
  // The flag is set before the handler runs, so the event happens once even if the handler or the
  // destructor comes back here.
  if (destroyed_) return;
  destroyed_ = true;
  try {
    // Nothing may escape a noexcept function, as that would end the program. A standard exception
    // is shown to the user, others are dropped.
    on_destroy_(this);
  } catch (const std::exception& e) {
    try {
      MessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
    } catch (...) {  // a dialog service that fails here has nobody left to tell
    }
  } catch (...) {
  }
}

int TForm::ShowModal() {
  if (modal_) throw EInvalidOperation("Cannot make a visible window modal");
  modal_ = true;
  // Clears the answer of an earlier run, which would otherwise end this one before it starts.
  modal_result_ = mrNone;
  RunThenCleanUp(
      [this] {
        on_show_(this);
        // The show handler may already have answered; the form is then not run at all.
        if (modal_result_ != mrNone) return;
        // A copy: the handler may install another while it runs.
        if (const TModalHandler handler = Handler())
          handler(*this);
        else
          platform::ShowModalForm(*this);
      },
      [this] { modal_ = false; });
  // A run that ends without an answer counts as cancelled, so callers never receive mrNone.
  if (modal_result_ == mrNone) modal_result_ = mrCancel;
  return modal_result_;
}

// Records the cancel for the modal run to notice; outside a modal run it has no effect.
void TForm::Close() {
  if (modal_) modal_result_ = mrCancel;
}

void SetModalHandler(TModalHandler handler) { Handler() = std::move(handler); }

// Takes the current handler and puts it back at the end, so nested scopes must end in reverse
// order.
TModalHandlerScope::TModalHandlerScope(TModalHandler handler) : previous_(std::move(Handler())) {
  Handler() = std::move(handler);
}

TModalHandlerScope::~TModalHandlerScope() { Handler() = std::move(previous_); }

}  // namespace vcl
