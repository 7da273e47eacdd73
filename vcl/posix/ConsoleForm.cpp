// The console front end of modal forms on a POSIX terminal.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>
#include <vcl/headless/FormText.h>
#include <vcl/posix/ConsoleForm.h>

namespace vcl {

namespace {
// What ReadKey makes of the input bytes. Char comes with its byte in ReadKey's ch; None stands for
// a sequence that has no use here, after which the form is only drawn again.
enum class TKey : std::uint8_t {
  None,
  InputEnd,  // no more input: the terminal is gone
  Up,
  Down,
  PageUp,
  PageDown,
  First,
  Last,
  Enter,
  Escape,
  Char
};

// Keys as single bytes, with the terminal's own echo and line editing off; restored on every
// way out.
class TRawTerminal {
 public:
  explicit TRawTerminal(int fd) : fd_(fd) {
    // On a descriptor that is not a terminal this fails, active_ stays false and the destructor
    // changes nothing.
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // read() returns as soon as one byte is there; the time limits come from poll() in ReadByte.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~TRawTerminal() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  TRawTerminal(const TRawTerminal&) = delete;
  TRawTerminal& operator=(const TRawTerminal&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// One byte, or -1 at the end of the input; waits at most timeoutMs when it is not negative.
int ReadByte(int fd, int timeoutMs) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    // A timeout and a failed poll both give -1, so only a caller that waits without limit may take
    // -1 for the end of the input.
    if (ready <= 0) return -1;
    unsigned char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? c : -1;
  }
}

// The next key. A lone Escape is told from the start of a sequence by the pause after it.
TKey ReadKey(int fd, char& ch) {
  const int c = ReadByte(fd, -1);
  if (c < 0) return TKey::InputEnd;
  if (c == '\r' || c == '\n') return TKey::Enter;
  if (c != 0x1B) {
    ch = static_cast<char>(c);
    return TKey::Char;
  }
  const int next = ReadByte(fd, 50);
  // Terminals send a cursor key as ESC [ A or ESC O A, depending on their mode; both leave "A" in
  // sequence.
  if (next != '[' && next != 'O') return TKey::Escape;
  AnsiString sequence;
  for (int b = ReadByte(fd, 50); b >= 0; b = ReadByte(fd, 50)) {
    sequence += static_cast<char>(b);
    // A byte from 0x40 to 0x7E ends a sequence. For ESC [ 5 ~, '5' (0x35) goes on and '~' (0x7E)
    // ends it, giving "5~". Unknown sequences are read to their end too, so that their tail is not
    // taken for typed characters.
    if (b >= 0x40 && b <= 0x7E) break;
  }
  if (sequence == "A") return TKey::Up;
  if (sequence == "B") return TKey::Down;
  if (sequence == "5~") return TKey::PageUp;
  if (sequence == "6~") return TKey::PageDown;
  if (sequence == "H" || sequence == "1~") return TKey::First;
  if (sequence == "F" || sequence == "4~") return TKey::Last;
  return TKey::None;
}

void Write(int fd, const AnsiString& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that went away: the input ends next
    done += static_cast<size_t>(n);
  }
}

// Walks the controls depth first in tab order, so buttons keeps that order and the first grid
// found wins; grid must be null on entry. A hidden control is skipped with everything inside it.
void Collect(const TWinControl& parent, TStringGrid*& grid, std::vector<TButton*>& buttons) {
  for (TWinControl* child : parent.TabList()) {
    if (!child->Visible()) continue;
    if (auto* button = dynamic_cast<TButton*>(child))
      buttons.push_back(button);
    else if (auto* g = dynamic_cast<TStringGrid*>(child); g != nullptr && grid == nullptr)
      grid = g;
    else
      Collect(*child, grid, buttons);
  }
}

int GridRowsThatFit(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return 15;
  // Nine lines are kept for the rest of the screen: a 24-line terminal gives 15 rows, a 10-line
  // one the minimum of 3.
  return std::max(3, static_cast<int>(size.ws_row) - 9);
}

AnsiString Help(const std::vector<TButton*>& buttons, bool grid) {
  AnsiString help = grid ? "Up/Down, Page Up/Down, Home/End: move" : "";
  for (const TButton* b : buttons)
    if (const char key = AccessKey(b->Caption()))
      help += (help.empty() ? "" : "  ") + AnsiString(1, key) + ": " + StripAccessKey(b->Caption());
  return help + (help.empty() ? "" : "  ") + "Esc: close the window";
}

// Stops at the first row below the fixed ones and at the last row, so callers may overshoot: with
// 10 rows, 1 of them fixed, and row 4 current, First asks for -6 and gets 1, Last asks for 14 and
// gets 9.
void Move(TStringGrid& grid, int by) {
  const int row = std::clamp(grid.Row() + by, grid.FixedRows(), grid.RowCount() - 1);
  grid.SetRow(row);
}
}  // namespace

void RunConsoleForm(TForm& form, int inputFd, int outputFd) {
  TRawTerminal raw(inputFd);
  while (form.ModalResult() == mrNone) {
    // Gathered anew on each pass, since a click may show, hide or change controls.
    TStringGrid* grid = nullptr;
    std::vector<TButton*> buttons;
    Collect(form, grid, buttons);
    const int rows = GridRowsThatFit(outputFd);
    Write(outputFd,
          "\x1b[H\x1b[2J" + FormText(form, rows) + "\n" + Help(buttons, grid != nullptr) + "\n");
    char ch = 0;
    switch (ReadKey(inputFd, ch)) {
      case TKey::InputEnd:
      case TKey::Escape:
        form.Close();
        break;
      case TKey::Up:
        if (grid) Move(*grid, -1);
        break;
      case TKey::Down:
        if (grid) Move(*grid, 1);
        break;
      case TKey::PageUp:
        if (grid) Move(*grid, -rows);
        break;
      case TKey::PageDown:
        if (grid) Move(*grid, rows);
        break;
      case TKey::First:
        if (grid) Move(*grid, -grid->RowCount());
        break;
      case TKey::Last:
        if (grid) Move(*grid, grid->RowCount());
        break;
      case TKey::Enter:
        for (TButton* b : buttons)
          if (b->Default()) {
            // Leaves the button loop right after the click, so only the first default button is
            // pressed.
            b->Click();
            break;
          }
        break;
      case TKey::Char: {
        // toupper is undefined for negative values, which a plain char above 0x7F can be; hence
        // the cast.
        const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (TButton* b : buttons)
          if (AccessKey(b->Caption()) == key) {
            b->Click();
            break;
          }
        break;
      }
      case TKey::None:
        break;
    }
  }
  Write(outputFd, "\n");
}

}  // namespace vcl
