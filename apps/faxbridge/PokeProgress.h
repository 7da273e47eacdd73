// A progress line on standard error while a large job is poked, when it is a terminal.
#pragma once

#include <vcl/DdeMan.h>

namespace faxbridge_cli {

// Jobs with at least this many recipients show their progress.
inline constexpr int kProgressFromRecipients = 50;

class PokeProgress final : public vcl::TDdeMonitor {
 public:
  // Shows nothing unless standard error is a terminal and the job is large.
  PokeProgress(int recipients, int pokes);
  ~PokeProgress() override;
  PokeProgress(const PokeProgress&) = delete;
  PokeProgress& operator=(const PokeProgress&) = delete;

  void OnCall(const vcl::TDdeClientConv& conv, Call call, const vcl::AnsiString& detail,
              bool result) override;

  // Ends the progress line on show, so that what comes next starts a line of its own.
  static void EndLine();
  // Blanks the progress line on show, so that a line written to the terminal takes its place;
  // the next poke draws it again.
  static void ClearLine();
  // Whether a progress line is shown.
  static bool Shown() { return shown_line_ != nullptr; }

 private:
  static inline PokeProgress* shown_line_ = nullptr;  // the one whose line is open
  static inline int shown_width_ = 0;                 // the open line's length
  bool shown_ = false;
  int pokes_ = 0;
  int done_ = 0;
};

}  // namespace faxbridge_cli
