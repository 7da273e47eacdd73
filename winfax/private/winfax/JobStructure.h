// The shape of a send job as faxbridge builds it, checked command by command: the recipient
// records first, then the settings in their order (attach, resolution, setcoverpage,
// fillcoverpage, showsendscreen), each at most once, and SendFaxUI last.
#pragma once

#include <string>

#include <winfax/Command.h>

namespace winfax {

// Checks that a TRANSMIT conversation's commands form a job as faxbridge builds it.
class JobStructure {
 public:
  // The fault that an accepted command makes, coming after those admitted before; empty when
  // it fits. Every command is admitted, so the checks go on after a fault.
  std::string Admit(const Command& command);
  // What the job still lacks to be whole: no recipients, no resolution, no showsendscreen;
  // empty when it lacks nothing.
  std::string Missing() const;

 private:
  int last_rank_ = -1;  // of the last command admitted; -1 before the first
  bool recipients_ = false;
  bool resolution_ = false;
  bool cover_page_ = false;
  bool show_send_screen_ = false;
};

}  // namespace winfax
