// The headless dialog services: boxes written to a console, or recorded. Built on every
// platform: a Windows host or test may install them in place of real boxes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <vcl/Dialogs.h>

namespace vcl {

// Writes each box as one line on standard error, e.g. "Error: Fax Number not assigned. [OK]",
// and answers with the first button of the set.
class TConsoleDialogService : public TDialogService {
 public:
  // Writes each box as one line to out.
  explicit TConsoleDialogService(std::FILE* out = stderr) : out_(out) {}
  int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                 int helpContext) override;
  void ShowMessage(const AnsiString& text) override;

 private:
  void WriteLine(const AnsiString& line);
  std::FILE* out_;
};

// Records every box and answers with a chosen button.
class TRecordingDialogService : public TDialogService {
 public:
  // Which call showed a box.
  enum class Kind : std::uint8_t { MessageDlg, ShowMessage };
  // A box as it was asked for.
  struct Entry {
    // The call, the text, the kind, the buttons and the help context.
    Kind kind;
    AnsiString text;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    int helpContext;
  };

  int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                 int helpContext) override;
  void ShowMessage(const AnsiString& text) override;

  // The button to answer with when the box has it; otherwise the box's first button.
  void SetAnswer(TMsgDlgBtn button) { answer_ = button; }
  // The boxes shown, in order.
  const std::vector<Entry>& Entries() const { return entries_; }
  // Forgets the boxes shown.
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  TMsgDlgBtn answer_ = TMsgDlgBtn::mbOK;
};

}  // namespace vcl
