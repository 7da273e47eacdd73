/*
 * Answers message dialogs without a window or a wait for the user. One service prints the text
 * with its buttons and returns the first button's result; the other stores each call as an entry
 * and returns a preset answer where the dialog offers it.
 */
#include <vcl/headless/Dialogs.h>

namespace vcl {

namespace {
TMsgDlgBtn FirstButton(TMsgDlgButtons buttons) {
  const auto all = buttons.Buttons();
  // An empty button set counts as OK, so there is a result to return in every case.
  return all.empty() ? TMsgDlgBtn::mbOK : all.front();
}
}  // namespace

int TConsoleDialogService::MessageDlg(const AnsiString& text, TMsgDlgType type,
                                      TMsgDlgButtons buttons, int /*helpContext*/) {
  AnsiString line;
  const AnsiString caption = MsgDlgCaption(type);
  if (!caption.empty()) line += caption + ": ";
  line += text + " [";
  const auto all = buttons.Buttons();
  for (size_t i = 0; i < all.size(); ++i) {
    if (i > 0) line += ", ";
    // Drops the access key marks, so a caption "&Yes" is printed as "Yes".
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
  // A preset answer that is not among the buttons falls back to the first one, so a caller does
  // not get a result it did not offer.
  return ModalResultOf(buttons.Contains(answer_) ? answer_ : FirstButton(buttons));
}

void TRecordingDialogService::ShowMessage(const AnsiString& text) {
  entries_.push_back({Kind::ShowMessage, text, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK}, 0});
}

}  // namespace vcl
