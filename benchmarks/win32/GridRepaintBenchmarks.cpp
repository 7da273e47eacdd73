// Repainting the grid window with many rows against few.
#include "GridRepaintBenchmarks.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include <faxbridge/OvWinFax.h>

#include "MiniBenchmark.h"
#include "SampleRecipients.h"

namespace bench {
namespace {

// Times full repaints of a recipient list's grid window, for a long queue and a short one. Each
// ShownRecipientList runs its dialog on its own thread, while the constructing thread polls that
// thread's windows until a visible one containing a TStringGrid turns up. The registered cases
// hold plain pointers to the two lists, so the GridRepaintCases object has to live until the
// runner has finished.
HWND FindGrid(HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "TStringGrid") return child;
    if (HWND inner = FindGrid(child)) return inner;
  }
  return nullptr;
}

BOOL CALLBACK FindShownFrame(HWND window, LPARAM found) {
  // TRUE goes on to the next window; FALSE below ends the enumeration, so the first match is kept.
  if (!IsWindowVisible(window) || FindGrid(window) == nullptr) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

// The recipient list of a queue of n records, shown by its own thread until destroyed.
class ShownRecipientList {
 public:
  ShownRecipientList(int n, int left)
      : thread_([this, n] {
          faxbridge::TovWinFax fax(nullptr);
          QueueRecipients(fax, n);
          threadId_ = GetCurrentThreadId();
          fax.ShowRecipientList();
          threadId_ = 0;
        }) {
    // Gives up after 3000 waits of 10 ms, about 30 seconds. While threadId_ is 0 the queue is
    // still being filled, and there is no window to look for.
    for (int i = 0; i < 3000 && frame_ == nullptr; ++i) {
      if (const DWORD id = threadId_)
        EnumThreadWindows(id, FindShownFrame, reinterpret_cast<LPARAM>(&frame_));
      if (frame_ == nullptr) Sleep(10);
    }
    if (frame_ == nullptr) return;
    grid_ = FindGrid(frame_);
    SetWindowPos(frame_, nullptr, left, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ~ShownRecipientList() {
    if (frame_ != nullptr) PostMessageA(frame_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  ShownRecipientList(const ShownRecipientList&) = delete;
  ShownRecipientList& operator=(const ShownRecipientList&) = delete;

  // The whole grid invalidated and painted at once by its thread.
  void Repaint() {
    if (grid_ == nullptr) Fail("the recipient list was not shown");
    RedrawWindow(grid_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    SendMessageA(grid_, WM_NULL, 0, 0);
    // A leftover update region means no paint took place, so the case fails instead of reporting
    // too short a time.
    if (GetUpdateRect(grid_, nullptr, FALSE)) Fail("the grid was not painted");
  }

 private:
  std::atomic<DWORD> threadId_{0};
  HWND frame_ = nullptr;
  HWND grid_ = nullptr;
  // Declared last because members are initialised in this order: the thread writes threadId_ as
  // soon as it starts.
  std::thread thread_;
};

GridRepaintCases::GridRepaintCases()
    : large_(std::make_unique<ShownRecipientList>(65535, 0)),
      small_(std::make_unique<ShownRecipientList>(10, 520)) {
  for (auto [name, list] : {std::pair{"BM_GridRepaint/65535", large_.get()},
                            std::pair{"BM_GridRepaint/10", small_.get()}})
    RegisterCase(name, [list](int iterations) {
      const auto start = Clock::now();
      for (int i = 0; i < iterations; ++i) list->Repaint();
      return Clock::now() - start;
    });
}

GridRepaintCases::~GridRepaintCases() = default;

}  // namespace bench
