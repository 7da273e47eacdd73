#include <cstdio>

#include <vcl/Dialogs.h>
#include <vcl/Platform.h>

namespace vcl {

namespace {
constinit TDialogService* g_dialog_service = nullptr;

TMsgDlgBtn FirstButton(TMsgDlgButtons buttons) {
  const auto all = buttons.Buttons();
  return all.empty() ? TMsgDlgBtn::mbOK : all.front();
}
}  // namespace

std::vector<TMsgDlgBtn> TMsgDlgButtons::Buttons() const {
  std::vector<TMsgDlgBtn> out;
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

int TConsoleDialogService::MessageDlg(const AnsiString& text, TMsgDlgType type,
                                      TMsgDlgButtons buttons, int /*helpContext*/) {
  AnsiString line;
  const AnsiString caption = MsgDlgCaption(type);
  if (!caption.empty()) line += caption + ": ";
  line += text + " [";
  const auto all = buttons.Buttons();
  for (size_t i = 0; i < all.size(); ++i) {
    if (i > 0) line += ", ";
    for (const char* c = MsgDlgButtonCaption(all[i]); *c != '\0'; ++c)
      if (*c != '&') line += *c;
  }
  line += "]";
  WriteLine(line);
  return ModalResultOf(FirstButton(buttons));
}

void TConsoleDialogService::ShowMessage(const AnsiString& text) { WriteLine(text + " [OK]"); }

void TConsoleDialogService::WriteLine(const AnsiString& line) {
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

int TRecordingDialogService::MessageDlg(const AnsiString& text, TMsgDlgType type,
                                        TMsgDlgButtons buttons, int helpContext) {
  entries_.push_back({Kind::MessageDlg, text, type, buttons, helpContext});
  return ModalResultOf(buttons.Contains(answer_) ? answer_ : FirstButton(buttons));
}

void TRecordingDialogService::ShowMessage(const AnsiString& text) {
  entries_.push_back({Kind::ShowMessage, text, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK}, 0});
}

TDialogServiceScope::TDialogServiceScope(TDialogService& service) : previous_(g_dialog_service) {
  g_dialog_service = &service;
}

TDialogServiceScope::~TDialogServiceScope() { g_dialog_service = previous_; }

}  // namespace vcl
