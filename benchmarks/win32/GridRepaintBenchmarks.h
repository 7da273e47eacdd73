// A repaint of the recipient list's grid window with 65,535 rows against one with 10 rows.
#pragma once

#include <memory>

namespace bench {

class ShownRecipientList;

// Shows the two dialogs (each on a thread of its own) while it lives, and registers
// BM_GridRepaint/65535 and BM_GridRepaint/10 on them.
class GridRepaintCases {
 public:
  GridRepaintCases();
  ~GridRepaintCases();
  GridRepaintCases(const GridRepaintCases&) = delete;
  GridRepaintCases& operator=(const GridRepaintCases&) = delete;

 private:
  std::unique_ptr<ShownRecipientList> large_;
  std::unique_ptr<ShownRecipientList> small_;
};

}  // namespace bench
