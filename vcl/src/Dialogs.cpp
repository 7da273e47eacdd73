/*
 * Routes message boxes to a replaceable dialog service and maps buttons to results and captions. A
 * call uses the installed service, or the platform's default when the pointer is null. The scope
 * object swaps that shared pointer for its lifetime. The pointer is not owned, so a service must
 * outlive its installation.
 */
#include <vcl/Dialogs.h>
#include <vcl/backend/Platform.h>

namespace vcl {

namespace {
constinit TDialogService* g_dialog_service = nullptr;

}  // namespace

std::vector<TMsgDlgBtn> TMsgDlgButtons::Buttons() const {
  std::vector<TMsgDlgBtn> out;
  // Walks the enumerators by value, so the result is in declaration order, whatever order the
  // buttons were added in.
  for (int i = 0; i < kMsgDlgBtnCount; ++i) {
    const auto b = static_cast<TMsgDlgBtn>(i);
    if (Contains(b)) out.push_back(b);
  }
  return out;
}

int ModalResultOf(TMsgDlgBtn button) {
  switch (button) {
    case TMsgDlgBtn::mbYes:
      return mrYes;
    case TMsgDlgBtn::mbNo:
      return mrNo;
    case TMsgDlgBtn::mbOK:
      return mrOk;
    case TMsgDlgBtn::mbCancel:
      return mrCancel;
    case TMsgDlgBtn::mbAbort:
      return mrAbort;
    case TMsgDlgBtn::mbRetry:
      return mrRetry;
    case TMsgDlgBtn::mbIgnore:
      return mrIgnore;
    case TMsgDlgBtn::mbAll:
      return mrAll;
    case TMsgDlgBtn::mbNoToAll:
      return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll:
      return mrYesToAll;
    case TMsgDlgBtn::mbHelp:
      // Help has no result of its own and gives mrNone, as does a value outside the enumerators.
      return mrNone;
  }
  return mrNone;
}

const char* MsgDlgCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "Warning";
    case TMsgDlgType::mtError:
      return "Error";
    case TMsgDlgType::mtInformation:
      return "Information";
    case TMsgDlgType::mtConfirmation:
      return "Confirmation";
    case TMsgDlgType::mtCustom:
      return "";
  }
  return "";
}

const char* MsgDlgButtonCaption(TMsgDlgBtn button) {
  switch (button) {
    case TMsgDlgBtn::mbYes:
      return "&Yes";
    case TMsgDlgBtn::mbNo:
      return "&No";
    case TMsgDlgBtn::mbOK:
      return "OK";
    case TMsgDlgBtn::mbCancel:
      return "Cancel";
    case TMsgDlgBtn::mbAbort:
      return "&Abort";
    case TMsgDlgBtn::mbRetry:
      return "&Retry";
    case TMsgDlgBtn::mbIgnore:
      return "&Ignore";
    case TMsgDlgBtn::mbAll:
      return "&All";
    case TMsgDlgBtn::mbNoToAll:
      // The access key is o, and l in "Yes to A&ll", which keeps these two apart from the Y, N and
      // A of the shorter captions.
      return "N&o to All";
    case TMsgDlgBtn::mbYesToAll:
      return "Yes to A&ll";
    case TMsgDlgBtn::mbHelp:
      return "&Help";
  }
  return "";
}

void SetDialogService(TDialogService* service) { g_dialog_service = service; }

TDialogService& DialogService() {
  return g_dialog_service != nullptr ? *g_dialog_service : platform::DefaultDialogService();
}

int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  return DialogService().MessageDlg(text, type, buttons, helpContext);
}

void ShowMessage(const AnsiString& text) { DialogService().ShowMessage(text); }

// Scopes nest if they end in reverse order: with A then B installed, ending B brings A back, and
// ending A restores what was there before, possibly null.
TDialogServiceScope::TDialogServiceScope(TDialogService& service) : previous_(g_dialog_service) {
  g_dialog_service = &service;
}

TDialogServiceScope::~TDialogServiceScope() { g_dialog_service = previous_; }

}  // namespace vcl
