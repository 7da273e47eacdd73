// Message boxes as one line each on standard error, counted: a step failed when one was shown.
#pragma once

#include <vcl/headless/Dialogs.h>

#include "PokeProgress.h"

namespace faxbridge_cli {

class ConsoleBoxes final : public vcl::TConsoleDialogService {
 public:
  int MessageDlg(const vcl::AnsiString& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons,
                 int helpContext) override {
    ++shown_;
    PokeProgress::EndLine();
    return TConsoleDialogService::MessageDlg(text, type, buttons, helpContext);
  }
  void ShowMessage(const vcl::AnsiString& text) override {
    ++shown_;
    PokeProgress::EndLine();
    TConsoleDialogService::ShowMessage(text);
  }
  int Shown() const { return shown_; }

 private:
  int shown_ = 0;
};

}  // namespace faxbridge_cli
