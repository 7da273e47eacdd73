/*
 * Counts a large job's pokes on one line of standard error, redrawn in place as the DDE monitor
 * reports them. The open line is static state, so other writers can end or blank it without having
 * the object.
 */
#include "PokeProgress.h"

#include <cstdio>

#include "StandardError.h"

namespace faxbridge_cli {

PokeProgress::PokeProgress(int recipients, int pokes) : pokes_(pokes) {
  if (recipients < kProgressFromRecipients || !StandardErrorIsTerminal()) return;
  shown_ = true;
  vcl::SetDdeMonitor(this);
}

PokeProgress::~PokeProgress() {
  if (!shown_) return;
  vcl::SetDdeMonitor(nullptr);
  EndLine();
}

void PokeProgress::EndLine() {
  if (shown_line_ == nullptr) return;
  std::fputs("\n", stderr);
  shown_line_ = nullptr;
}

void PokeProgress::ClearLine() {
  if (shown_line_ == nullptr) return;
  std::fprintf(stderr, "\r%*s\r", shown_width_, "");
  std::fflush(stderr);
  shown_line_ = nullptr;
}

void PokeProgress::OnCall(const vcl::TDdeClientConv&, Call call, const vcl::AnsiString&, bool) {
  if (call != Call::PokeData) return;
  ++done_;
  const int width = std::fprintf(stderr, "\rPoking the job: %d of %d commands", done_, pokes_);
  // The carriage return is counted but takes no column: "Poking the job: 3 of 120 commands"
  // returns 34 and leaves 33 to blank.
  shown_width_ = width > 1 ? width - 1 : 0;
  shown_line_ = this;
  std::fflush(stderr);
}

}  // namespace faxbridge_cli
