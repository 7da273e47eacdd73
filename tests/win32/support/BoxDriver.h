// Reads and answers, from a thread of its own, the modal boxes that one thread shows.
//
//   BoxDriver driver({BoxAnswer::Press("Yes")});  // answers the boxes of this thread
//   int r = vcl::MessageDlg(...);                 // blocks until the driver presses "Yes"
//   std::vector<SeenBox> boxes = driver.Finish();
//
// A box beyond the answers given is closed by its close box and reported like the others, so a
// test never hangs on a box it did not expect.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct BoxControl {
  std::string className;  // "Button", "Static", ...
  std::string text;
  int id = 0;
  LONG style = 0;
  RECT rect{};                     // in the box's client coordinates
  HICON icon = nullptr;            // of an icon static
  std::vector<std::string> items;  // of a combo box, in order
  int selected = -1;               // of a combo box: the index of the selected item
};

struct SeenBox {
  std::string caption;
  RECT window{};  // in screen coordinates
  RECT client{};  // in client coordinates: left and top are 0
  std::vector<BoxControl> controls;
  int stepsTaken = 0;   // steps of the answer done before the box closed
  std::string problem;  // what went wrong in answering it; empty when nothing did

  // The texts of the non-empty static controls, joined by "\n".
  std::string Text() const;
  // The buttons, left to right.
  std::vector<const BoxControl*> Buttons() const;
  std::vector<std::string> ButtonCaptions() const;
  // The icon shown, or null.
  HICON Icon() const;
};

// One step of an answer: press a button (named by its caption, '&' ignored), type a text into
// the control that has the focus, press Escape, click the close box, or run an action of the
// test's own on the box (from the driver's thread), which returns what went wrong or "".
struct BoxStep {
  enum class Kind { Press, Type, Escape, CloseBox, Run };
  Kind kind;
  std::string text;  // the button's caption, or what to type
  std::function<std::string(HWND box)> action = {};
};

// The steps for one box, done in order until the box closes.
struct BoxAnswer {
  std::vector<BoxStep> steps;

  static BoxAnswer Press(std::string button) {
    return {{{BoxStep::Kind::Press, std::move(button)}}};
  }
  static BoxAnswer Type(std::string text) { return {{{BoxStep::Kind::Type, std::move(text)}}}; }
  static BoxAnswer Escape() { return {{{BoxStep::Kind::Escape, {}}}}; }
  static BoxAnswer CloseBox() { return {{{BoxStep::Kind::CloseBox, {}}}}; }
  static BoxAnswer Run(std::function<std::string(HWND box)> action) {
    return {{{BoxStep::Kind::Run, {}, std::move(action)}}};
  }
  BoxAnswer Then(BoxAnswer next) const;
};

class BoxDriver {
 public:
  // Starts watching the top-level dialogs of `thread`, answering them in turn.
  explicit BoxDriver(std::vector<BoxAnswer> answers, DWORD thread = GetCurrentThreadId());
  ~BoxDriver();
  BoxDriver(const BoxDriver&) = delete;
  BoxDriver& operator=(const BoxDriver&) = delete;

  // Stops watching and returns the boxes seen, in order.
  std::vector<SeenBox> Finish();

 private:
  void Watch();
  void Answer(HWND box, SeenBox& seen, const BoxAnswer& answer);

  DWORD thread_;
  std::vector<BoxAnswer> answers_;
  std::vector<SeenBox> seen_;
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

}  // namespace testing_support
