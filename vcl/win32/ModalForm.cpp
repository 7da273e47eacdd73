// ShowModal on Windows: the form's windows, shown over the thread's other windows, which are
// disabled until it closes.
#include <windows.h>

#include <objbase.h>

#include <vector>

#include <vcl/Forms.h>
#include <vcl/backend/Platform.h>

#include "FormWindows.h"

namespace vcl::platform {

namespace {
struct ThreadWindows {
  HWND except;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectEnabled(HWND window, LPARAM list) {
  auto& windows = *reinterpret_cast<ThreadWindows*>(list);
  if (window != windows.except && IsWindowVisible(window) && IsWindowEnabled(window))
    windows.found.push_back(window);
  return TRUE;
}

// Disables the thread's visible, enabled top-level windows other than the form's while it
// lives, then enables them again.
class DisabledWindows {
 public:
  explicit DisabledWindows(HWND form) {
    ThreadWindows windows{form, {}};
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&windows));
    disabled_ = std::move(windows.found);
    for (HWND w : disabled_) EnableWindow(w, FALSE);
  }
  ~DisabledWindows() {
    for (HWND w : disabled_)
      if (IsWindow(w)) EnableWindow(w, TRUE);
  }
  DisabledWindows(const DisabledWindows&) = delete;
  DisabledWindows& operator=(const DisabledWindows&) = delete;

 private:
  std::vector<HWND> disabled_;
};

// COM for this thread while the form is shown, so screen readers can be given the grid's
// accessible objects; left as it was found.
class ThreadCom {
 public:
  ThreadCom() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ThreadCom() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ThreadCom(const ThreadCom&) = delete;
  ThreadCom& operator=(const ThreadCom&) = delete;

 private:
  HRESULT result_;
};
}  // namespace

void ShowModalForm(TForm& form) {
  const ThreadCom com;
  HWND owner = GetActiveWindow();
  win32::FormWindows windows(form, owner);
  {
    const DisabledWindows others(windows.Frame());
    windows.Show();
    MSG msg{};
    while (!windows.Done()) {
      const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got == 0) {  // the program is ending: the form counts as closed, the quit goes on
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (got == -1) break;
      if (!IsDialogMessageA(windows.Frame(), &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }
  // Hidden only once the others are enabled again, so the activation returns to the owner.
  ShowWindow(windows.Frame(), SW_HIDE);
  windows.RethrowFailure();
}

}  // namespace vcl::platform
