// The box driver: finds the thread's modal box, reads it and presses its buttons.
#include "BoxDriver.h"

#include "WindowText.h"

#include <algorithm>

namespace testing_support {

namespace {
// A watcher thread polls for a visible dialog of the given thread, reads it into a SeenBox, plays
// the next BoxAnswer on it and records the result, until Finish sets stop_ and joins. It must be a
// second thread because a modal box blocks the one that opened it. Button clicks, typed keys and
// control queries go out with a time limit, so a stuck box is reported instead of hanging the
// driver. Until the join seen_ belongs to the watcher, so it is read only afterwards.
constexpr DWORD kPollMs = 10;
constexpr DWORD kCloseMs = 5000;    // how long a box may take to close after its last step
constexpr DWORD kStayOpenMs = 300;  // how long to watch a box stay open after an earlier step
constexpr UINT kSendTimeoutMs = 5000;

bool SameText(const std::string& a, const char* b) { return lstrcmpiA(a.c_str(), b) == 0; }

// "&Yes" and "Yes" become equal. Both sides of a comparison must pass through here, as FindButton
// and MatchButton see to.
std::string WithoutAccessKeys(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}

// TRUE continues the enumeration and FALSE ends it, so the first match wins and the result stays
// null without one. "#32770" is the system's dialog class, which message boxes have too.
BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || ClassOf(window) != "#32770") return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The visible dialog among the thread's top-level windows, or null.
HWND FindBox(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(thread, FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Hidden counts as gone, since FindBox takes only visible dialogs. The state is tested before the
// time, so ms = 300 gives checks at 0, 10, and so on up to 300.
bool WaitGone(HWND box, DWORD ms) {
  for (DWORD waited = 0;; waited += kPollMs) {
    if (!IsWindow(box) || !IsWindowVisible(box)) return true;
    if (waited >= ms) return false;
    Sleep(kPollMs);
  }
}

BOOL CALLBACK ReadControl(HWND window, LPARAM seenBox) {
  auto& seen = *reinterpret_cast<SeenBox*>(seenBox);
  BoxControl control;
  control.className = ClassOf(window);
  control.text = TextOf(window);
  control.id = GetDlgCtrlID(window);
  control.style = GetWindowLongA(window, GWL_STYLE);
  GetWindowRect(window, &control.rect);
  // A RECT is laid out as two POINTs, so one call moves both corners from screen to parent
  // coordinates.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&control.rect), 2);
  if (SameText(control.className, "Static") && (control.style & SS_TYPEMASK) == SS_ICON) {
    DWORD_PTR icon = 0;
    SendMessageTimeoutA(window, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &icon);
    control.icon = reinterpret_cast<HICON>(icon);
  }
  if (SameText(control.className, "ComboBox")) {
    // CB_ERR is -1 once cast to int, the same "nothing selected" that BoxControl starts with.
    DWORD_PTR selected = static_cast<DWORD_PTR>(CB_ERR);
    SendMessageTimeoutA(window, CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &selected);
    control.selected = static_cast<int>(selected);
    DWORD_PTR count = 0;
    SendMessageTimeoutA(window, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &count);
    // As an unsigned count CB_ERR is enormous, so it is ruled out here or the loop would hardly
    // end.
    for (WPARAM i = 0; i < count && count != static_cast<DWORD_PTR>(CB_ERR); ++i) {
      char item[1024] = {};
      DWORD_PTR length = 0;
      SendMessageTimeoutA(window, CB_GETLBTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length);
      // CB_GETLBTEXT takes no buffer size, so the length is asked for first. A text of 1024 bytes
      // or more, or a CB_ERR reply, is recorded as an empty item, which keeps the indexes in step
      // with the box.
      if (length >= sizeof item)
        length = 0;
      else
        SendMessageTimeoutA(window, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item),
                            SMTO_ABORTIFHUNG, kSendTimeoutMs, &length);
      control.items.emplace_back(item, static_cast<size_t>(length));
    }
  }
  seen.controls.push_back(control);
  return TRUE;
}

SeenBox Read(HWND box) {
  SeenBox seen;
  seen.caption = TextOf(box);
  GetWindowRect(box, &seen.window);
  GetClientRect(box, &seen.client);
  EnumChildWindows(box, ReadControl, reinterpret_cast<LPARAM>(&seen));
  return seen;
}

struct ButtonSearch {
  std::string caption;
  HWND found;
};

BOOL CALLBACK MatchButton(HWND window, LPARAM buttonSearch) {
  auto& search = *reinterpret_cast<ButtonSearch*>(buttonSearch);
  // The class is compared without regard to case, the caption exactly.
  if (!SameText(ClassOf(window), "Button") || WithoutAccessKeys(TextOf(window)) != search.caption)
    return TRUE;
  search.found = window;
  return FALSE;
}

HWND FindButton(HWND box, const std::string& caption) {
  ButtonSearch search{WithoutAccessKeys(caption), nullptr};
  EnumChildWindows(box, MatchButton, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The box's control that has the keyboard focus, or the box itself.
HWND FocusIn(HWND box, DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // GetFocus would answer for the driver's own thread; this asks the thread that owns the box.
  // Focus outside the box is not accepted.
  if (GetGUIThreadInfo(thread, &info) && info.hwndFocus != nullptr && IsChild(box, info.hwndFocus))
    return info.hwndFocus;
  return box;
}

// Does one step; returns what went wrong, or nothing.
std::string Do(HWND box, DWORD thread, const BoxStep& step) {
  switch (step.kind) {
    case BoxStep::Kind::Press: {
      HWND button = FindButton(box, step.text);
      if (button == nullptr) return "no button \"" + step.text + "\"";
      DWORD_PTR ignored = 0;
      if (SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored) ==
          0)
        return "pressing \"" + step.text + "\" timed out";
      return {};
    }
    case BoxStep::Kind::Type: {
      HWND target = FocusIn(box, thread);
      if (target == box) return "no control has the focus to type \"" + step.text + "\" into";
      // Sent, not posted: each key is taken before the next step's click.
      for (char c : step.text) {
        DWORD_PTR ignored = 0;
        if (SendMessageTimeoutA(target, WM_CHAR, static_cast<unsigned char>(c), 1, SMTO_ABORTIFHUNG,
                                kSendTimeoutMs, &ignored) == 0)
          return "typing \"" + step.text + "\" timed out";
      }
      return {};
    }
    case BoxStep::Kind::Escape:
      // Posted so that it passes through the dialog's message loop, which turns Escape into a
      // cancel; a sent key would go straight to the control.
      PostMessageA(FocusIn(box, thread), WM_KEYDOWN, VK_ESCAPE, 1);
      return {};
    case BoxStep::Kind::CloseBox:
      PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
      return {};
    case BoxStep::Kind::Run:
      return step.action(box);
  }
  return {};
}

// Closes a box that its answer left open: the close box, else the dialog's end.
void ForceClose(HWND box, SeenBox& seen) {
  PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (WaitGone(box, kCloseMs)) return;
  EndDialog(box, 0);
  // Appended, so the reason for the forced close stays in front.
  if (!WaitGone(box, kCloseMs)) seen.problem += "; could not close it";
}
}  // namespace

std::string SeenBox::Text() const {
  std::string text;
  for (const BoxControl& c : controls) {
    if (!SameText(c.className, "Static") || c.text.empty()) continue;
    if (!text.empty()) text += '\n';
    text += c.text;
  }
  return text;
}

// The pointers lead into controls, so they hold only while this SeenBox lives and its list is
// unchanged.
std::vector<const BoxControl*> SeenBox::Buttons() const {
  std::vector<const BoxControl*> buttons;
  for (const BoxControl& c : controls)
    if (SameText(c.className, "Button")) buttons.push_back(&c);
  std::sort(buttons.begin(), buttons.end(), [](const BoxControl* a, const BoxControl* b) {
    // Rows come first, then left to right within a row: a button at top 40, left 200 precedes one
    // at top 70, left 10.
    return a->rect.top != b->rect.top ? a->rect.top < b->rect.top : a->rect.left < b->rect.left;
  });
  return buttons;
}

std::vector<std::string> SeenBox::ButtonCaptions() const {
  std::vector<std::string> captions;
  for (const BoxControl* b : Buttons()) captions.push_back(b->text);
  return captions;
}

HICON SeenBox::Icon() const {
  for (const BoxControl& c : controls)
    if (c.icon != nullptr) return c.icon;
  return nullptr;
}

BoxAnswer BoxAnswer::Then(BoxAnswer next) const {
  BoxAnswer both = *this;
  both.steps.insert(both.steps.end(), next.steps.begin(), next.steps.end());
  return both;
}

BoxDriver::BoxDriver(std::vector<BoxAnswer> answers, DWORD thread)
    : thread_(thread), answers_(std::move(answers)) {
  // Started in the body, when every member Watch uses has been initialised.
  watcher_ = std::thread([this] { Watch(); });
}

BoxDriver::~BoxDriver() { Finish(); }

std::vector<SeenBox> BoxDriver::Finish() {
  // stop_ is looked at between boxes, so a box being answered is finished first. A second call,
  // such as the destructor's after an explicit Finish, finds nothing to join and returns an empty
  // list.
  stop_ = true;
  if (watcher_.joinable()) watcher_.join();
  return std::move(seen_);
}

void BoxDriver::Watch() {
  size_t next = 0;
  while (!stop_) {
    HWND box = FindBox(thread_);
    if (box == nullptr) {
      Sleep(kPollMs);
      continue;
    }
    SeenBox seen = Read(box);
    if (next < answers_.size()) {
      Answer(box, seen, answers_[next]);
    } else {
      seen.problem = "a box beyond the answers given";
      ForceClose(box, seen);
    }
    // Answers are matched to boxes by order alone, and a box whose answer failed still uses up its
    // own.
    ++next;
    seen_.push_back(std::move(seen));
  }
}

void BoxDriver::Answer(HWND box, SeenBox& seen, const BoxAnswer& answer) {
  for (size_t i = 0; i < answer.steps.size(); ++i) {
    seen.problem = Do(box, thread_, answer.steps[i]);
    if (!seen.problem.empty()) break;
    seen.stepsTaken = static_cast<int>(i) + 1;
    const bool last = i + 1 == answer.steps.size();
    // A box that closes early ends the answer without a problem: if the first of three steps
    // closes it, stepsTaken is 1 and the rest are skipped. An earlier step costs the full 300 ms
    // when the box stays open as intended.
    if (WaitGone(box, last ? kCloseMs : kStayOpenMs)) return;
    if (last) seen.problem = "still open after its answer";
  }
  // Holds only for an answer with an empty list, as a failed step or a box left open has already
  // set the problem.
  if (seen.problem.empty()) seen.problem = "no steps to answer it";
  ForceClose(box, seen);
}

}  // namespace testing_support
