// The recipient list dialog as a real window, used as a user would: read back from its
// windows and the screen, clicked with the mouse and typed at.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <faxbridge/OvWinFax.h>
#include <faxbridge/ShowRecu.h>
#include <vcl/Forms.h>

#include "BoxDriver.h"
#include "LogPixels.h"
#include "SampleJobs.h"
#include "ScreenCapture.h"
#include "TestSupport.h"
#include "UserInput.h"
#include "WindowText.h"

namespace {

using faxbridge::TovWinFax;
using testing_support::BoxAnswer;
using testing_support::BoxDriver;
using testing_support::Capture;
using testing_support::SeenBox;

// Column widths in pixels at 96 dpi. With a line of one pixel after each, the columns start at 0,
// 134 and 338.
constexpr int kColWidths[] = {133, 203, 103};
constexpr int kRowPitch = 18 + 1;  // a row and the line width after it
// Written into this suite's build folder, never the folder the suite is started from.
constexpr const char* kScreenshot = FAXBRIDGE_TEST_OUTPUT_DIR "/recipient-list.png";

using testing_support::ClassOf;
using testing_support::Lines;
using testing_support::LogPixels;
using testing_support::TextOf;

// The windows inside `parent`, depth first in the order of their tab order (and z-order), each
// as "depth class 'text' left,top width x height" in its parent's client coordinates.
void Describe(HWND parent, int depth, std::vector<std::string>& out) {
  // GetWindow gives direct children only, from the top of the z-order down, so the recursion
  // supplies the deeper levels and a child's line comes before those of its own children.
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    // The rectangle is mapped as two points, which turns its screen corners into client
    // coordinates of the parent in one call.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    out.push_back(std::to_string(depth) + " " + ClassOf(child) + " '" + TextOf(child) + "' " +
                  std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                  std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
    Describe(child, depth + 1, out);
  }
}

// What Find looks for and what MatchChild found, handed through the LPARAM of EnumChildWindows.
// The result stays null when nothing matches.
struct ChildSearch {
  std::string className;
  std::string text;
  HWND found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM search) {
  auto& s = *reinterpret_cast<ChildSearch*>(search);
  // An empty text matches a window of the class whatever its text. TRUE keeps the enumeration
  // going, FALSE below ends it at the first match.
  if (ClassOf(window) != s.className || (!s.text.empty() && TextOf(window) != s.text)) return TRUE;
  s.found = window;
  return FALSE;
}

// EnumChildWindows also visits nested windows, so the buttons and the grid are found from the
// dialog although they sit inside panels. The button captions have to be given with their
// ampersand.
HWND Find(HWND box, const std::string& className, const std::string& text = "") {
  ChildSearch search{className, text, nullptr};
  EnumChildWindows(box, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Grid(HWND box) { return Find(box, "TStringGrid"); }

// The left edge of a column in the grid's client area: the widths of the columns before it, each
// with its line. For column 2 that is 133 + 1 + 203 + 1 = 338.
int ColLeft(int col) {
  int x = 0;
  for (int c = 0; c < col; ++c) x += kColWidths[c] + 1;
  return x;
}

// The middle of a cell of the grid, on the screen.
POINT CellPoint(HWND box, int col, int row) {
  // The row counts from the top of the view with the title row as 0, so once the list is scrolled,
  // row 1 is the first record shown and not record 1. Column 1, row 2 gives x = 134 + 101 = 235
  // and y = 38 + 9 = 47 in the grid.
  return testing_support::ScreenPoint(Grid(box), ColLeft(col) + kColWidths[col] / 2,
                                      row * kRowPitch + kRowPitch / 2);
}

// The client rectangle starts at 0,0, so half its right and bottom edges is its middle, which is
// then turned into a screen point.
POINT Middle(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return testing_support::ScreenPoint(window, r.right / 2, r.bottom / 2);
}

// A click of the mouse at the button's place on the screen, not a message to the button, so it
// also depends on the button being uncovered and enabled.
void ClickButton(HWND box, const char* caption) {
  testing_support::ClickAt(Middle(Find(box, "Button", caption)));
}

// The middle of the frame's close box, found by asking the frame what lies at its points.
POINT CloseBoxPoint(HWND box) {
  RECT r{};
  GetWindowRect(box, &r);
  // Starts inside out, with left at the right edge and top at the bottom, so that the first hit
  // sets all four sides through min and max.
  RECT found{r.right, r.bottom, r.left, r.top};
  // The search covers the top 40 pixel rows and the last 59 pixel columns of the window, where the
  // close box sits in a left-to-right frame.
  for (int y = r.top; y < r.top + 40; ++y)
    for (int x = r.right - 1; x > r.right - 60; --x) {
      DWORD_PTR hit = 0;
      // Sent with a timeout, as the window belongs to another thread: a dialog that hangs delays
      // the search but does not block it for good.
      SendMessageTimeoutA(box, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 5000, &hit);
      if (hit != HTCLOSE) continue;
      found = {std::min<LONG>(found.left, x), std::min<LONG>(found.top, y),
               std::max<LONG>(found.right, x), std::max<LONG>(found.bottom, y)};
    }
  return {(found.left + found.right) / 2, (found.top + found.bottom) / 2};
}

// A step that does its input and reports nothing.
BoxAnswer Do(std::function<void(HWND box)> input) {
  // The empty string returned tells the driver that the step met no problem.
  return BoxAnswer::Run([input = std::move(input)](HWND box) {
    input(box);
    return std::string();
  });
}

// The last step of most tests here: showing the dialog is modal, so the call under test returns
// only once something closes it.
BoxAnswer ClickClose() {
  return Do([](HWND box) { ClickButton(box, "&Close"); });
}

// The fixture for tests that go through the component: fax_ holds the queue that the dialog shows
// and edits, and the tests read the queue again after the dialog has closed.
class RecipientListWindow : public ::testing::Test {
 protected:
  // Shows the dialog for the queue and answers it; the one box seen.
  SeenBox ShowAnswering(const BoxAnswer& answer) {
    // The driver has to exist before the dialog is shown, because ShowRecipientList blocks this
    // thread until the driver's steps have closed the box.
    BoxDriver driver({answer});
    fax_.ShowRecipientList();
    std::vector<SeenBox> boxes = driver.Finish();
    EXPECT_EQ(boxes.size(), 1u);
    // The expectation above does not leave the function, so the empty case is handled here before
    // front() is used.
    if (boxes.empty()) return {};
    EXPECT_EQ(boxes.front().problem, "");
    return boxes.front();
  }

  TovWinFax fax_{nullptr};
};

TEST_F(RecipientListWindow, IsLaidOutAsItsLayoutGivesIt) {
  testing_support::QueueWorkedExample(fax_);
  // A window of the thread from before: disabled while the dialog is shown.
  HWND before = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(before, nullptr);
  // Everything read from the dialog is copied into these locals within the step, while its windows
  // exist, and compared after ShowAnswering has returned.
  std::vector<std::string> tree;
  RECT window{}, client{};
  LONG style = 0, exStyle = 0, deleteStyle = 0, gridStyle = 0;
  LOGFONTA buttonFont{}, gridFont{};
  bool beforeEnabled = true;
  const SeenBox seen =
      ShowAnswering(Do([&](HWND box) {
                      GetWindowRect(box, &window);
                      GetClientRect(box, &client);
                      style = GetWindowLongA(box, GWL_STYLE);
                      exStyle = GetWindowLongA(box, GWL_EXSTYLE);
                      Describe(box, 1, tree);
                      HWND del = Find(box, "Button", "&Delete");
                      deleteStyle = GetWindowLongA(del, GWL_STYLE);
                      gridStyle = GetWindowLongA(Grid(box), GWL_STYLE);
                      GetObjectA(reinterpret_cast<HFONT>(SendMessageA(del, WM_GETFONT, 0, 0)),
                                 sizeof buttonFont, &buttonFont);
                      GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Grid(box), WM_GETFONT, 0, 0)),
                                 sizeof gridFont, &gridFont);
                      // Read while the dialog is up. The same window is looked at again after it
                      // has closed, when it must be enabled once more.
                      beforeEnabled = IsWindowEnabled(before) != FALSE;
                    }).Then(ClickClose()));
  EXPECT_EQ(seen.caption, "List of Recipients");
  EXPECT_EQ(client.right, 449);
  EXPECT_EQ(client.bottom, 273);
  // The sizes fit together: the upper panel starts at 1 and is 238 high, the lower one starts at 1
  // + 238 = 239 and is 33 high, and one pixel is left at the bottom of 273. Positions are relative
  // to the parent, which is why the grid is at 1,1 and not at 2,2.
  EXPECT_EQ(tree, (std::vector<std::string>{
                      "1 TPanel '' 0,0 449x273",
                      "2 TPanel '' 1,1 447x238",
                      "3 TStringGrid '' 1,1 445x197",
                      "2 TPanel '' 1,239 447x33",
                      "3 Button '&Delete' 8,8 75x21",
                      "3 Button '&Close' 344,8 75x21",
                  }));
  // A fixed dialog frame with the system menu and its close box only, centred on the screen.
  EXPECT_NE(style & WS_CAPTION, 0);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_NE(exStyle & WS_EX_DLGMODALFRAME, 0);
  EXPECT_EQ(exStyle & WS_EX_CONTEXTHELP, 0);
  // One pixel of tolerance, because halving an odd width or height rounds.
  EXPECT_NEAR((window.left + window.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((window.top + window.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
  // Neither button is the default one; the grid has no horizontal scroll bar, and with three
  // rows no vertical one shows either.
  EXPECT_EQ(deleteStyle & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_NE(deleteStyle & WS_TABSTOP, 0);
  EXPECT_EQ(gridStyle & (WS_HSCROLL | WS_VSCROLL), 0);
  EXPECT_STREQ(buttonFont.lfFaceName, "MS Sans Serif");
  // A negative height is the height of the characters without the internal leading: 8 points at 96
  // dpi are 8 * 96 / 72 = 10.67, so 11 pixels.
  EXPECT_EQ(buttonFont.lfHeight, -11);
  EXPECT_EQ(buttonFont.lfWeight, FW_NORMAL);
  EXPECT_STREQ(gridFont.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(gridFont.lfWeight, FW_BOLD);
  EXPECT_FALSE(beforeEnabled);
  EXPECT_TRUE(IsWindowEnabled(before));
  DestroyWindow(before);
  // Closing without a deletion leaves both records of the worked example in the queue.
  EXPECT_EQ(fax_.RecipientCount(), 2);
}

// The ink of a text: the pixels of the colour within a cell, less its outermost pixel.
struct Ink {
  // The defaults describe no ink at all: right is one less than left, so Width() gives 0.
  int pixels = 0;
  int left = 0;
  int right = -1;
  int Width() const { return right - left + 1; }
};

// Counts the pixels that have exactly this colour and notes the leftmost and the rightmost of
// them. Pixels blended with the background do not count.
Ink InkIn(const Capture& grid, int col, int row, COLORREF colour) {
  Ink ink;
  // Larger than any x in the grid, so the first inked pixel replaces it. Without ink it stays, so
  // a caller has to look at pixels before it uses left or Width().
  ink.left = 1 << 20;
  // A row is 18 pixels high and this leaves out its first and its last: for row 1, which covers y
  // 19 to 36, the rows read are 20 to 35.
  for (int y = row * kRowPitch + 1; y < row * kRowPitch + 17; ++y)
    for (int x = ColLeft(col) + 1; x < ColLeft(col) + kColWidths[col] - 1; ++x) {
      if (grid.At(x, y) != colour) continue;
      ++ink.pixels;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
    }
  return ink;
}

// The width GDI gives the text in the grid's font, the bold face of height -11 that the layout
// test finds there. A memory device context is enough for measuring, so no window is needed.
int TextWidth(const char* text) {
  HFONT font =
      CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
  // The old font goes back first, as a font cannot be deleted while it is selected into a device
  // context.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  return size.cx;
}

// A recipient whose texts are longer than their columns.
constexpr const char* kLongName = "Dr. Bartholomew Featherstonehaugh";
constexpr const char* kLongCompany = "Featherstonehaugh, Cholmondeley & Partners";
constexpr const char* kLongFaxNo = "+44 20 7946 0958 ext 1234";

// Each of the three texts is wider than its column, so each of the record's cells has to be drawn
// cut.
void QueueLongRecipient(TovWinFax& fax) {
  fax.SetFaxNo(kLongFaxNo);
  fax.SetAttention(kLongName);
  fax.SetCompany(kLongCompany);
  fax.AddRecipient();
}

// Judges the painting by pixels: the backgrounds, the place and width of each text, and the lines
// between the title cells.
TEST_F(RecipientListWindow, PaintsTheTitlesAndTheRecords) {
  testing_support::QueueWorkedExample(fax_);
  // The worked example fills rows 1 and 2, this record row 3 and the long one row 4. Row 5 is then
  // below the last record and must stay blank.
  testing_support::Queue(fax_, {"555-07-89"});
  QueueLongRecipient(fax_);
  Capture grid, whole;
  RECT window{};
  ShowAnswering(Do([&](HWND box) {
                  // Away from the cells, where it would raise a hint.
                  testing_support::MovePointerTo({0, 0});
                  // Two pictures: the grid's client area, whose pixels are looked up with ColLeft
                  // and kRowPitch, and the whole window, which becomes the screenshot.
                  grid = testing_support::CaptureClient(Grid(box));
                  whole = testing_support::CaptureWindow(box);
                  GetWindowRect(box, &window);
                }).Then(ClickClose()));
  // The worked example's records, as the screenshot for the README shows them.
  ASSERT_TRUE(testing_support::WritePng(whole, kScreenshot));
  EXPECT_EQ(whole.width, window.right - window.left);
  EXPECT_EQ(whole.height, window.bottom - window.top);
  EXPECT_GT(whole.Colours(), 5u) << "the screenshot is blank";
  // The pixel checks below read up to the right edge of column 2, 338 + 103 = 441, and down into
  // row 5, so a smaller picture ends the test here.
  ASSERT_GE(grid.width, ColLeft(2) + kColWidths[2]);
  ASSERT_GT(grid.height, 6 * kRowPitch);

  // The expected colours come from the system's current settings, so the test also holds on a
  // desktop with other colours.
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF back = GetSysColor(COLOR_WINDOW);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF line = GetSysColor(COLOR_WINDOWFRAME);
  struct Cell {
    int col, row;
    const char* text;
    COLORREF background, ink;
  };
  // The current cell, column 0 of row 1, is drawn like the selection; its row's other cells
  // are not selected.
  const Cell cells[] = {
      {0, 0, "Name", face, text},
      {1, 0, "Company", face, text},
      {2, 0, "Fax No", face, text},
      {0, 1, "Sales Desk", highlight, GetSysColor(COLOR_HIGHLIGHTTEXT)},
      {1, 1, "Example Trading", back, text},
      {2, 1, "555-01-23", back, text},
      {0, 2, "", back, text},
      {1, 2, "", back, text},
      {2, 2, "555-04-56", back, text},
      {0, 3, "", back, text},
      {1, 3, "", back, text},
      {2, 3, "555-07-89", back, text},
      {0, 5, "", back, text},
      {2, 5, "", back, text},
  };
  // Each cell is checked at one background point and then for its ink. An empty text stands for a
  // cell that must hold no ink at all.
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::string("cell ") + std::to_string(c.col) + "," + std::to_string(c.row));
    const int right = ColLeft(c.col) + kColWidths[c.col];
    // A point near the right edge at half height, beyond the end of these short texts. For column
    // 0, row 1 it is 130,28.
    EXPECT_EQ(grid.At(right - 3, c.row * kRowPitch + 9), c.background);
    const Ink ink = InkIn(grid, c.col, c.row, c.ink);
    if (*c.text == '\0') {
      EXPECT_EQ(ink.pixels, 0);
      continue;
    }
    EXPECT_NEAR(ink.left, ColLeft(c.col) + 2, 2) << "the text starts 2 pixels into its cell";
    // The measured width includes the blank space around the outer letters, which leaves no ink,
    // so a few pixels of difference are allowed.
    EXPECT_NEAR(ink.Width(), TextWidth(c.text), 3) << c.text;
  }
  // Lines along the title cells only: under them and between them, none between the records.
  for (int col = 0; col < 3; ++col) EXPECT_EQ(grid.At(ColLeft(col) + 20, 18), line);
  // The first point, 133,9, lies on the line between two titles. The other two, 337,28 and 358,37,
  // lie where a line would be beside and below a record cell, and must show the plain background.
  EXPECT_EQ(grid.At(ColLeft(1) - 1, 9), line);
  EXPECT_EQ(grid.At(ColLeft(2) - 1, kRowPitch + 9), back);
  EXPECT_EQ(grid.At(ColLeft(2) + 20, 2 * kRowPitch - 1), back);
}

// The data cells of rows 1 to 4, a word per row: S where the selection's colour fills the
// cell, . where it does not.
std::string SelectedCells(HWND box) {
  // The selection is read from the picture and not from the grid object, so it is what a user
  // would see. The current cell has the same colour and counts as S, and a row below the last
  // record gives dots.
  const Capture grid = testing_support::CaptureClient(Grid(box));
  std::string cells;
  for (int row = 1; row <= 4; ++row) {
    if (row > 1) cells += ' ';
    for (int col = 0; col < 3; ++col)
      cells += grid.At(ColLeft(col) + kColWidths[col] - 3, row * kRowPitch + 9) ==
                       GetSysColor(COLOR_HIGHLIGHT)
                   ? 'S'
                   : '.';
  }
  return cells;
}

// One way of deleting: how many records are queued, what the user does, and which of them must be
// left.
struct DeleteCase {
  const char* what;
  int records;
  std::function<void(HWND box)> input;
  // Counted from 0, while the grid's rows count from 1 after the title: the record shown in row 2
  // is index 1.
  std::vector<int> survivors;  // indexes into the queue
};

// Lets GoogleTest print a case by its description instead of by its bytes.
std::ostream& operator<<(std::ostream& out, const DeleteCase& c) { return out << c.what; }

class DeletingFromTheWindow : public RecipientListWindow,
                              public ::testing::WithParamInterface<DeleteCase> {};

// Compares the whole queue with the lines saved before, so a wrong record gone, a changed order or
// an altered survivor all show.
TEST_P(DeletingFromTheWindow, DeletesTheRecordOfTheCurrentRowOnly) {
  const DeleteCase& c = GetParam();
  // The fax numbers 1, 2, 3 and so on keep the queued lines distinct, so that each survivor can be
  // told from the others.
  for (int i = 1; i <= c.records; ++i) testing_support::Queue(fax_, {std::to_string(i).c_str()});
  const std::vector<std::string> queued = Lines(fax_.Recipients());
  ShowAnswering(Do(c.input).Then(ClickClose()));
  std::vector<std::string> expected;
  for (int i : c.survivors) expected.push_back(queued[static_cast<size_t>(i)]);
  EXPECT_EQ(Lines(fax_.Recipients()), expected);
  EXPECT_EQ(fax_.RecipientCount(), static_cast<int>(expected.size()));
}

using testing_support::ClickAt;
using testing_support::DragFromTo;
using testing_support::MovePointerTo;
using testing_support::PressKeys;

// In each case the record that goes is the one in the row of the current cell at the moment Delete
// is pressed, however many rows are highlighted.
INSTANTIATE_TEST_SUITE_P(
    RecipientListWindow, DeletingFromTheWindow,
    testing::Values(DeleteCase{"a click on row 2, then on Delete",
                               3,
                               [](HWND box) {
                                 ClickAt(CellPoint(box, 1, 2));
                                 ClickButton(box, "&Delete");
                               },
                               {0, 2}},
                    DeleteCase{"a click on row 3, then Alt+D",
                               3,
                               [](HWND box) {
                                 // Alt+D presses the button through the mnemonic in its caption,
                                 // &Delete.
                                 ClickAt(CellPoint(box, 0, 3));
                                 PressKeys({VK_MENU, 'D'});
                               },
                               {0, 1}},
                    DeleteCase{"a range dragged from row 2 to row 3, then Delete",
                               3,
                               [](HWND box) {
                                 // The current cell stays where the drag began, in row 2. Both
                                 // rows are highlighted, yet only index 1 goes.
                                 DragFromTo(CellPoint(box, 0, 2), CellPoint(box, 2, 3));
                                 EXPECT_EQ(SelectedCells(box), "... SSS SSS ...");
                                 ClickButton(box, "&Delete");
                               },
                               {0, 2}},
                    DeleteCase{"a range dragged from row 3 up to row 1, then Alt+D",
                               3,
                               [](HWND box) {
                                 // The same rule upwards: the drag began in row 3, so index 2 goes
                                 // although the range ends in row 1.
                                 DragFromTo(CellPoint(box, 1, 3), CellPoint(box, 0, 1));
                                 PressKeys({VK_MENU, 'D'});
                               },
                               {0, 1}},
                    DeleteCase{"Down twice, then Alt+D",
                               3,
                               [](HWND box) {
                                 // The dialog opens with row 1 current, so two steps down make it
                                 // row 3.
                                 PressKeys({VK_DOWN});
                                 PressKeys({VK_DOWN});
                                 PressKeys({VK_MENU, 'D'});
                                 (void)box;
                               },
                               {0, 1}},
                    DeleteCase{"Shift+Down from row 1, then Delete twice",
                               3,
                               [](HWND box) {
                                 // Shift+Down extends the range and leaves row 1 current. After
                                 // the first deletion the second record has moved up into row 1,
                                 // so the second click takes that one and index 2 is left.
                                 ClickAt(CellPoint(box, 0, 1));
                                 PressKeys({VK_SHIFT, VK_DOWN});
                                 ClickButton(box, "&Delete");
                                 ClickButton(box, "&Delete");
                               },
                               {2}},
                    DeleteCase{"Escape and Enter, which press no button, then row 2 and Delete",
                               3,
                               [](HWND box) {
                                 // If either key closed the dialog or pressed a button, the steps
                                 // after it would fail or another record would be missing.
                                 PressKeys({VK_ESCAPE});
                                 PressKeys({VK_RETURN});
                                 ClickAt(CellPoint(box, 0, 2));
                                 ClickButton(box, "&Delete");
                               },
                               {0, 2}},
                    DeleteCase{"a click on the scroll bar's down arrow, then row 1 and Delete",
                               30,
                               [](HWND box) {
                                 // Thirty records, so that the grid has a vertical scroll bar. Its
                                 // down arrow is at the lower right corner of the grid's window.
                                 RECT grid{};
                                 GetWindowRect(Grid(box), &grid);
                                 ClickAt({grid.right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2,
                                          grid.bottom - 2 - GetSystemMetrics(SM_CYVSCROLL) / 2});
                                 // The view has moved down by one, so the row directly under the
                                 // title now shows the second record, and index 1 is the one that
                                 // goes.
                                 ClickAt(CellPoint(box, 0, 1));
                                 ClickButton(box, "&Delete");
                               },
                               {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
                    DeleteCase{"Ctrl+End past the page, then Alt+D",
                               30,
                               [](HWND box) {
                                 EXPECT_NE(GetWindowLongA(Grid(box), GWL_STYLE) & WS_VSCROLL, 0);
                                 EXPECT_EQ(GetWindowLongA(Grid(box), GWL_STYLE) & WS_HSCROLL, 0);
                                 ClickAt(CellPoint(box, 0, 1));
                                 // The last record, index 29, becomes current and is scrolled into
                                 // view before it is deleted.
                                 PressKeys({VK_CONTROL, VK_END});
                                 PressKeys({VK_MENU, 'D'});
                               },
                               {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}}));

// Shows the dialog, does the input, then closes it.
void ShowDoing(faxbridge::TfrmRecipients& dialog, std::function<void(HWND box)> input) {
  // For dialogs the test makes itself, with records of its own, where ShowAnswering goes through
  // the component.
  BoxDriver driver({Do(std::move(input)).Then(ClickClose())});
  dialog.ShowModal();
  const std::vector<SeenBox> boxes = driver.Finish();
  // Guards front() below. A failed ASSERT leaves this helper only, and the test that called it
  // carries on with its own checks.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.front().problem, "");
}

// A dialog of 30 records, longer than the grid's page of 9 whole rows: record N has the fax
// number N.
class LongList : public ::testing::Test {
 protected:
  LongList() {
    // In a record the first field is the fax number and the fourth the name. The fifth, the
    // company, is left empty here, so column 1 shows nothing for these rows.
    for (int i = 1; i <= kRecords; ++i)
      dialog_.Records->Add("recipient(\"" + std::to_string(i) + "\",,,\"Name " + std::to_string(i) +
                           "\",,,,,\"Fax\")");
  }
  // The leading :: is needed: without it the name would find this member and not the function
  // above.
  void ShowDoing(std::function<void(HWND box)> input) { ::ShowDoing(dialog_, std::move(input)); }
  // The grid as the user has it: the current cell, the selected range and the top row shown
  // (from the scroll bar), as "cell 1,3 range 1,3-1,3 top 1".
  std::string GridState(HWND box) const {
    // The cell and the range come from the grid object, the top row from the scroll bar of its
    // window. The state therefore also shows whether the window has followed the object.
    const vcl::TStringGrid& grid = *dialog_.sgRecipients;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    GetScrollInfo(Grid(box), SB_VERT, &info);
    // The scroll position counts from 0 at the first record, so the fixed title row is added to
    // it: position 21 is top row 22.
    const vcl::TGridRect range = grid.Selection();
    return "cell " + std::to_string(grid.Col()) + "," + std::to_string(grid.Row()) + " range " +
           std::to_string(range.Left) + "," + std::to_string(range.Top) + "-" +
           std::to_string(range.Right) + "," + std::to_string(range.Bottom) + " top " +
           std::to_string(info.nPos + grid.FixedRows());
  }

  // With 9 whole rows to a page, the last page of 30 records starts at row 30 - 9 + 1 = 22, the
  // largest top row the tests expect.
  static constexpr int kRecords = 30;
  faxbridge::TfrmRecipients dialog_{nullptr};
};

// Builds the text GridState gives for an expected state. The two formats are compared as strings
// and have to be changed together.
std::string State(int col, int row, int left, int top, int right, int bottom, int topRow) {
  return "cell " + std::to_string(col) + "," + std::to_string(row) + " range " +
         std::to_string(left) + "," + std::to_string(top) + "-" + std::to_string(right) + "," +
         std::to_string(bottom) + " top " + std::to_string(topRow);
}
// A single selected cell.
std::string State(int col, int row, int topRow) {
  // Without an extended range the selection is the current cell itself, so it is both corners of
  // the range.
  return State(col, row, col, row, col, row, topRow);
}

struct InputCase {
  const char* what;
  int col, row;  // the cell clicked first, on the first page
  // Each inner list is one combination of keys held together, such as Ctrl and End. The
  // combinations are pressed one after the other.
  std::vector<std::vector<WORD>> keys;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const InputCase& c) { return out << c.what; }

class GridKeys : public LongList, public ::testing::WithParamInterface<InputCase> {};

// The click gives each case a known current cell on the first page. The state is read in the same
// step, while the grid's window and its scroll bar still exist.
TEST_P(GridKeys, MoveTheCurrentCellTheRangeAndTheView) {
  const InputCase& c = GetParam();
  std::string state;
  ShowDoing([&](HWND box) {
    ClickAt(CellPoint(box, c.col, c.row));
    for (const std::vector<WORD>& keys : c.keys) PressKeys(keys);
    state = GridState(box);
  });
  EXPECT_EQ(state, c.expected);
}

constexpr WORD kShift = VK_SHIFT;
constexpr WORD kCtrl = VK_CONTROL;

// A page is 9 rows. Page Down from row 3 goes to row 12 and moves the top from 1 to 4, a second
// one goes to 21 and 13, and further ones stop at row 30 with top 22. After Ctrl+End, Page Up goes
// from row 30 to 21, and one more Up pulls the view along to 20. With Shift the current cell stays
// and the far end of the range moves instead, and the view follows that end: Shift+Page Down from
// row 1 reaches row 10 with top 2.
INSTANTIATE_TEST_SUITE_P(
    RecipientListWindow, GridKeys,
    testing::Values(
        InputCase{"Down", 1, 3, {{VK_DOWN}}, State(1, 4, 1)},
        InputCase{"Up", 0, 3, {{VK_UP}}, State(0, 2, 1)},
        InputCase{"Right", 0, 3, {{VK_RIGHT}}, State(1, 3, 1)},
        InputCase{"Left", 2, 3, {{VK_LEFT}}, State(1, 3, 1)},
        InputCase{"Home", 2, 3, {{VK_HOME}}, State(0, 3, 1)},
        InputCase{"End", 0, 3, {{VK_END}}, State(2, 3, 1)},
        InputCase{"Up on the first row", 1, 1, {{VK_UP}}, State(1, 1, 1)},
        InputCase{"Left in the first column", 0, 2, {{VK_LEFT}}, State(0, 2, 1)},
        InputCase{"Right in the last column", 2, 2, {{VK_RIGHT}}, State(2, 2, 1)},
        InputCase{"Down nine times: the view follows",
                  0,
                  1,
                  {{VK_DOWN},
                   {VK_DOWN},
                   {VK_DOWN},
                   {VK_DOWN},
                   {VK_DOWN},
                   {VK_DOWN},
                   {VK_DOWN},
                   {VK_DOWN},
                   {VK_DOWN}},
                  State(0, 10, 2)},
        InputCase{"Ctrl+End", 2, 5, {{kCtrl, VK_END}}, State(2, 30, 22)},
        InputCase{"Down on the last row", 2, 5, {{kCtrl, VK_END}, {VK_DOWN}}, State(2, 30, 22)},
        InputCase{
            "Ctrl+Home after Ctrl+End", 2, 5, {{kCtrl, VK_END}, {kCtrl, VK_HOME}}, State(2, 1, 1)},
        InputCase{
            "Up above the view", 1, 5, {{kCtrl, VK_END}, {VK_PRIOR}, {VK_UP}}, State(1, 20, 20)},
        InputCase{"Page Down", 1, 3, {{VK_NEXT}}, State(1, 12, 4)},
        InputCase{"Page Down twice", 1, 3, {{VK_NEXT}, {VK_NEXT}}, State(1, 21, 13)},
        InputCase{"Page Down past the end",
                  1,
                  3,
                  {{VK_NEXT}, {VK_NEXT}, {VK_NEXT}, {VK_NEXT}},
                  State(1, 30, 22)},
        InputCase{"Page Up after Ctrl+End", 1, 5, {{kCtrl, VK_END}, {VK_PRIOR}}, State(1, 21, 21)},
        InputCase{"Page Up on the first page", 1, 5, {{VK_PRIOR}}, State(1, 1, 1)},
        InputCase{"Shift+Down", 0, 1, {{kShift, VK_DOWN}}, State(0, 1, 0, 1, 0, 2, 1)},
        InputCase{"Shift+Up", 0, 3, {{kShift, VK_UP}}, State(0, 3, 0, 2, 0, 3, 1)},
        InputCase{"Shift+Right", 0, 1, {{kShift, VK_RIGHT}}, State(0, 1, 0, 1, 1, 1, 1)},
        InputCase{"Shift+Left", 2, 3, {{kShift, VK_LEFT}}, State(2, 3, 1, 3, 2, 3, 1)},
        InputCase{"Shift+Home", 2, 2, {{kShift, VK_HOME}}, State(2, 2, 0, 2, 2, 2, 1)},
        InputCase{"Shift+End", 0, 2, {{kShift, VK_END}}, State(0, 2, 0, 2, 2, 2, 1)},
        InputCase{"Shift+Ctrl+Home", 1, 5, {{kShift, kCtrl, VK_HOME}}, State(1, 5, 1, 1, 1, 5, 1)},
        InputCase{"Shift+Ctrl+End", 1, 2, {{kShift, kCtrl, VK_END}}, State(1, 2, 1, 2, 1, 30, 22)},
        InputCase{"Shift+Page Down", 0, 1, {{kShift, VK_NEXT}}, State(0, 1, 0, 1, 0, 10, 2)},
        InputCase{"Shift+Page Up after Ctrl+End",
                  0,
                  1,
                  {{kCtrl, VK_END}, {kShift, VK_PRIOR}},
                  State(0, 30, 0, 21, 0, 30, 21)},
        InputCase{"Shift+Down twice, then Down",
                  0,
                  1,
                  {{kShift, VK_DOWN}, {kShift, VK_DOWN}, {VK_DOWN}},
                  State(0, 2, 1)}));

// The start is a range over two rows, so a click that moved the current cell and one that merely
// collapsed the range would both show.
TEST_F(LongList, AClickOnTheTitleRowChangesNothing) {
  std::string before, afterClick, afterShiftClick;
  ShowDoing([&](HWND box) {
    ClickAt(CellPoint(box, 0, 3));
    PressKeys({kShift, VK_DOWN});
    before = GridState(box);
    ClickAt(CellPoint(box, 1, 0));
    afterClick = GridState(box);
    // Shift held over a click on the title row: no range from it either.
    INPUT shift{};
    shift.type = INPUT_KEYBOARD;
    shift.ki.wVk = kShift;
    // Shift has to stay down during the click, so its press and its release are sent apart, one
    // before the click and one after.
    SendInput(1, &shift, sizeof shift);
    ClickAt(CellPoint(box, 2, 0));
    // The same event turned into the release. Without it Shift would stay down for whatever is
    // typed or clicked next, in later tests too.
    shift.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &shift, sizeof shift);
    // Gives the dialog's thread a moment to handle the input before the state is read.
    Sleep(30);
    afterShiftClick = GridState(box);
  });
  EXPECT_EQ(before, State(0, 3, 0, 3, 0, 4, 1));
  EXPECT_EQ(afterClick, before);
  EXPECT_EQ(afterShiftClick, before);
}

// Sets the system's wheel lines while it lives, then puts the setting back.
class WheelLines {
 public:
  // The old value is read before the new one is set. The final 0 keeps the change out of the
  // user's profile and announces it to no window.
  explicit WheelLines(UINT lines) {
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &saved_, 0);
    SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, lines, nullptr, 0);
  }
  ~WheelLines() { SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, saved_, nullptr, 0); }
  // Not copyable, as each copy would put the saved setting back when it ends, possibly while
  // another still needs its own.
  WheelLines(const WheelLines&) = delete;
  WheelLines& operator=(const WheelLines&) = delete;

 private:
  // What is put back if the query in the constructor does not fill it.
  UINT saved_ = 3;
};

struct WheelCase {
  const char* what;
  UINT lines;              // the system setting
  // A notch may come in parts: two turns of half a notch add up to a whole one.
  std::vector<int> turns;  // deltas, WHEEL_DELTA a notch, negative towards the user
  int topRow;              // the top row shown after
};

std::ostream& operator<<(std::ostream& out, const WheelCase& c) { return out << c.what; }

class GridWheel : public LongList, public ::testing::WithParamInterface<WheelCase> {};

// The current cell must stay at 1,2 even where the wheel takes it out of view; the top row is all
// that may differ between the cases.
TEST_P(GridWheel, ScrollsTheViewByTheSystemsLinesAndLeavesTheCurrentCell) {
  const WheelCase& c = GetParam();
  const WheelLines setting(c.lines);
  UINT seen = 0;
  // Read back first, so that a system that refuses the setting is reported as such and not as
  // wrong scrolling.
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &seen, 0);
  ASSERT_EQ(seen, c.lines);
  std::string state;
  ShowDoing([&](HWND box) {
    ClickAt(CellPoint(box, 1, 2));
    for (int delta : c.turns) testing_support::TurnWheel(CellPoint(box, 1, 2), delta);
    state = GridState(box);
  });
  EXPECT_EQ(state, State(1, 2, c.topRow));
}

// From top row 1, a notch of three lines leads to 4, and two down with one up to 1 + 3 + 3 - 3 =
// 4. Two half notches of five lines make one whole: 6. In the case with two and a half notches the
// view is at 7 with a half left over; turning back drops that half, so the notch up counts in full
// and leads to 4. Kept, it would cancel half of the notch and leave the view at 7. A page is 9
// rows, so 1 becomes 10, and 30 lines down stop at the last page, 22.
INSTANTIATE_TEST_SUITE_P(
    RecipientListWindow, GridWheel,
    testing::Values(
        WheelCase{"three lines, a notch down", 3, {-WHEEL_DELTA}, 4},
        WheelCase{"three lines, two notches down and one up",
                  3,
                  {-WHEEL_DELTA, -WHEEL_DELTA, WHEEL_DELTA},
                  4},
        WheelCase{"a notch up on the first page", 3, {WHEEL_DELTA}, 1},
        WheelCase{"one line, a notch down", 1, {-WHEEL_DELTA}, 2},
        WheelCase{"five lines, two half notches down", 5, {-WHEEL_DELTA / 2, -WHEEL_DELTA / 2}, 6},
        WheelCase{"three lines, two and a half notches down, then one up: the half is dropped",
                  3,
                  {-WHEEL_DELTA, -WHEEL_DELTA, -WHEEL_DELTA / 2, WHEEL_DELTA},
                  4},
        WheelCase{"a page a notch", WHEEL_PAGESCROLL, {-WHEEL_DELTA}, 10},
        WheelCase{"far past the end", 10, {-WHEEL_DELTA, -WHEEL_DELTA, -WHEEL_DELTA}, 22},
        WheelCase{"no lines", 0, {-WHEEL_DELTA}, 1}));

// The texts of the cells the grid draws: its window procedure draws each cell's text with one
// DrawTextA, called through this program's import of user32, which this replaces while it
// lives.
class CellsDrawn {
 public:
  explicit CellsDrawn(HWND grid) {
    // Kept in a static member, as the hook is a plain function that gets no object. One CellsDrawn
    // may therefore live at a time.
    grid_ = grid;
    slot_ = ImportSlot("user32.dll", "DrawTextA");
    // Without the import there is nothing to replace: Hooked() then says false, and the destructor
    // leaves everything as it is.
    if (slot_ == nullptr) return;
    DWORD old = 0;
    // The import table may lie in a read-only page, so it is made writable for the one write and
    // then given its old protection again.
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
    // Saved before the slot is overwritten, because the dialog's thread may draw, and so enter the
    // hook, as soon as the slot has changed.
    original_ = reinterpret_cast<DrawTextFn>(*slot_);
    *slot_ = reinterpret_cast<ULONG_PTR>(&Hook);
    VirtualProtect(slot_, sizeof *slot_, old, &old);
  }
  ~CellsDrawn() {
    // Mirrors the constructor: the slot gets the saved address back, so later drawing goes
    // straight to user32 again.
    if (slot_ == nullptr) return;
    DWORD old = 0;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
    *slot_ = reinterpret_cast<ULONG_PTR>(original_);
    VirtualProtect(slot_, sizeof *slot_, old, &old);
  }
  CellsDrawn(const CellsDrawn&) = delete;
  CellsDrawn& operator=(const CellsDrawn&) = delete;

  bool Hooked() const { return slot_ != nullptr; }
  // The fax number column's texts drawn so far, one per row drawn, in order; emptied.
  std::vector<std::string> TakeFaxColumn() {
    // The hook adds to the list on the dialog's thread while the driver's thread empties it here,
    // so both take the lock.
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> rows;
    // A text belongs to the fax number column if its rectangle starts at 338 + 2 = 340, two pixels
    // into column 2. The title cell is drawn there too and so comes first after a full paint.
    for (const auto& [x, text] : drawn_)
      if (x == ColLeft(2) + 2) rows.push_back(text);
    drawn_.clear();
    return rows;
  }
  // The number of cells drawn in all columns since the last call. Also called just to throw away
  // what earlier paints have left.
  size_t TakeCount() {
    const std::lock_guard<std::mutex> lock(mutex_);
    const size_t n = drawn_.size();
    drawn_.clear();
    return n;
  }

 private:
  using DrawTextFn = int(WINAPI*)(HDC, LPCSTR, int, LPRECT, UINT);

  // Finds the place in this program's import table that holds the address of the function, or null
  // when the program does not import it by name.
  static ULONG_PTR* ImportSlot(const char* dll, const char* function) {
    // A module handle is the address at which the program was loaded, and the offsets in its
    // headers count from there.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The import descriptors, one for each DLL, end with one whose Name is 0.
    for (auto* imp = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         imp->Name != 0; ++imp) {
      // DLL names are compared without regard to case, as linkers differ in how they write them.
      // Function names below have to match exactly.
      if (lstrcmpiA(reinterpret_cast<const char*>(base + imp->Name), dll) != 0) continue;
      // Two parallel tables: the first still holds the names after loading, the second the
      // addresses that calls go through. They are walked in step, so the slot at hand belongs to
      // the name at hand.
      auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        // An import by ordinal has no name to compare.
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), function) == 0)
          return reinterpret_cast<ULONG_PTR*>(&slots->u1.Function);
      }
    }
    return nullptr;
  }

  // Runs in place of DrawTextA for every call through the import, notes the ones meant for the
  // grid, and passes each on unchanged, so the drawing stays the same.
  static int WINAPI Hook(HDC dc, LPCSTR text, int length, LPRECT r, UINT format) {
    // Other windows of the program draw text as well. A call on a device context that belongs to
    // no window, such as one in memory, is not noted either.
    if (WindowFromDC(dc) == grid_ && r != nullptr) {
      const std::lock_guard<std::mutex> lock(mutex_);
      // A negative length means the text ends at its null character; otherwise exactly that many
      // characters are taken. The rectangle's left edge tells the column later.
      drawn_.emplace_back(r->left, length < 0 ? std::string(text != nullptr ? text : "")
                                              : std::string(text, static_cast<size_t>(length)));
    }
    return original_(dc, text, length, r, format);
  }

  // Static, so that the hook can reach them without an object; only the slot is kept per object.
  static inline HWND grid_ = nullptr;
  static inline DrawTextFn original_ = nullptr;
  static inline std::mutex mutex_;
  static inline std::vector<std::pair<int, std::string>> drawn_;
  ULONG_PTR* slot_ = nullptr;
};

// What TakeFaxColumn gives for a full paint of these records: the column's title, then the
// numbers, both ends included.
std::vector<std::string> FaxNumbers(int first, int last) {
  std::vector<std::string> numbers{"Fax No"};
  for (int i = first; i <= last; ++i) numbers.push_back(std::to_string(i));
  return numbers;
}

// One WM_PAINT draws the rows shown (the tenth only in part), however long the list is.
TEST_F(LongList, OnePaintDrawsTheShownRowsOnly) {
  std::vector<std::string> firstPage, lastPage, oneRow;
  size_t firstPageCells = 0;
  bool hooked = false;
  ShowDoing([&](HWND box) {
    HWND grid = Grid(box);
    // Lives to the end of this step, so the import is put back before the next step closes the
    // dialog.
    CellsDrawn cells(grid);
    hooked = cells.Hooked();
    // RDW_UPDATENOW has the grid painted before the call returns, so the texts are complete when
    // they are taken.
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    firstPage = cells.TakeFaxColumn();
    // A second full paint, this time counted over all three columns.
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    firstPageCells = cells.TakeCount();
    ClickAt(CellPoint(box, 0, 1));
    PressKeys({kCtrl, VK_END});
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Drops the texts of the scrolling and of the paint just before, so that the next paint is
    // counted alone.
    cells.TakeCount();
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    lastPage = cells.TakeFaxColumn();
    // The third shown row's band alone: that row only.
    const RECT band{0, 3 * kRowPitch, ColLeft(2) + kColWidths[2], 4 * kRowPitch};
    // The view starts at record 22, so its third row, y 57 to 75, shows record 22 + 3 - 1 = 24.
    // The title lies outside the band and must not be drawn.
    RedrawWindow(grid, &band, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    oneRow = cells.TakeFaxColumn();
  });
  ASSERT_TRUE(hooked) << "DrawTextA is not imported from user32";
  EXPECT_EQ(firstPage, FaxNumbers(1, 10));
  // Three columns, each with the title and ten records.
  EXPECT_EQ(firstPageCells, 3u * 11u);
  // Nine rows, not ten: after record 30 there is nothing left to show in part.
  EXPECT_EQ(lastPage, FaxNumbers(22, 30));
  EXPECT_EQ(oneRow, (std::vector<std::string>{"24"}));
}

// One drop of the scroll box: where the mouse is let go, and which texts the fax number column
// must show afterwards.
struct ThumbCase {
  const char* what;
  // Where the scroll box is dropped, from the bar's rectangle (screen coordinates), its
  // arrow's height and the box's top and bottom (from the bar's top).
  std::function<int(const SCROLLBARINFO& bar, int boxMiddle)> dropAt;
  std::vector<std::string> shown;
};

std::ostream& operator<<(std::ostream& out, const ThumbCase& c) { return out << c.what; }

class GridThumb : public LongList, public ::testing::WithParamInterface<ThumbCase> {};

// The scroll box dragged and dropped: the rows painted are the ones it stands for.
TEST_P(GridThumb, ShowsTheRowsTheScrollBoxIsDroppedOn) {
  // The texts are taken from a forced repaint after the drop, so they tell which records the grid
  // really shows and not merely where its scroll box stands.
  std::vector<std::string> shown;
  bool hooked = false;
  ShowDoing([&](HWND box) {
    HWND grid = Grid(box);
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    // A failure here leaves the step only. The flag hooked is then still false, which ends the
    // test below.
    ASSERT_TRUE(GetScrollBarInfo(grid, static_cast<LONG>(OBJID_VSCROLL), &bar));
    const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
    // The box's top and bottom are measured from the top of the bar, which is added to get a
    // screen coordinate.
    const int middle = bar.rcScrollBar.top + (bar.xyThumbTop + bar.xyThumbBottom) / 2;
    DragFromTo({x, middle}, {x, GetParam().dropAt(bar, middle)});
    // What the drop left to paint is painted before the texts are counted.
    RedrawWindow(grid, nullptr, nullptr, RDW_UPDATENOW);
    CellsDrawn cells(grid);
    hooked = cells.Hooked();
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    shown = cells.TakeFaxColumn();
  });
  ASSERT_TRUE(hooked);
  EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(RecipientListWindow, GridThumb,
                         testing::Values(ThumbCase{"to the bottom of the bar",
                                                   [](const SCROLLBARINFO& bar, int) {
                                                     // The middle of the bottom arrow, further than the
                                                     // box can go, so the box stops at its end and the
                                                     // view at the last page.
                                                     return static_cast<int>(
                                                                bar.rcScrollBar.bottom) -
                                                            bar.dxyLineButton / 2;
                                                   },
                                                   FaxNumbers(22, 30)},
                                         // 30 rows, 9 to a page: 21 steps over the box's travel.
                                         ThumbCase{"down by one step of its travel",
                                                   [](const SCROLLBARINFO& bar, int middle) {
                                                     // The way the box can travel: the height of the bar
                                                     // less its two arrows and less the box itself.
                                                     const int track =
                                                         bar.rcScrollBar.bottom -
                                                         bar.rcScrollBar.top -
                                                         2 * bar.dxyLineButton -
                                                         (bar.xyThumbBottom - bar.xyThumbTop);
                                                     // One step is track / 21 and the drop is 4/3 of
                                                     // that, so the result is 1 whether a position is
                                                     // rounded down or to the nearest. With a track of
                                                     // 126 pixels a step is 6 and the drop 126 * 4 / 63 =
                                                     // 8 pixels down.
                                                     return middle + track * 4 / (3 * 21);
                                                   },
                                                   FaxNumbers(2, 11)}));

// The grid as a screen reader meets it, through oleacc from the driver's thread.
class ScreenReader {
 public:
  explicit ScreenReader(HWND grid) : grid_(grid) {
    // Each thread that uses COM has to initialize it for itself, and this object lives on the
    // driver's thread. The destructor, on the same thread, undoes it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    AccessibleObjectFromWindow(grid, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                               reinterpret_cast<void**>(&table_));
    // The event callback gets no pointer of ours, so it finds the reader through this static
    // member. It is set before the hook, and one reader may live at a time.
    self_ = this;
    // The events the dialog's thread raises, delivered to this thread as it pumps.
    hook_ = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_SELECTIONWITHIN, nullptr, OnEvent, 0,
                            GetWindowThreadProcessId(grid, nullptr), WINEVENT_OUTOFCONTEXT);
  }
  ~ScreenReader() {
    // The hook goes first, so that no further event reaches the object, and the table is released
    // while COM is still initialized.
    if (hook_ != nullptr) UnhookWinEvent(hook_);
    if (table_ != nullptr) table_->Release();
    self_ = nullptr;
    CoUninitialize();
  }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Still owned by the reader, so callers must not release it. Null when the grid gave no
  // accessible object.
  IAccessible* Table() const { return table_; }
  bool Hooked() const { return hook_ != nullptr; }

  // "role children name" of the table, or of its row (0 the title row).
  std::string Describe(IAccessible* object, LONG child = CHILDID_SELF) const {
    // A missing object becomes a text, which then shows up in the failed comparison instead of
    // ending the program.
    if (object == nullptr) return "no object";
    VARIANT id{};
    id.vt = VT_I4;
    id.lVal = child;
    VARIANT role{};
    object->get_accRole(id, &role);
    // Stays -1 for a child given by its number, as the cells are: they have no children to count.
    // This is why the tests expect cell -1.
    long children = -1;
    if (child == CHILDID_SELF) object->get_accChildCount(&children);
    return RoleName(role.lVal) + " " + std::to_string(children) + " '" + Name(object, child) + "'";
  }
  // The row object (0 the title row).
  IAccessible* Row(int row) const {
    VARIANT id{};
    id.vt = VT_I4;
    // Child numbers start at 1, because 0 is the object itself, so the title row is child 1 and
    // record N is child N + 1.
    id.lVal = row + 1;
    IDispatch* child = nullptr;
    if (table_ == nullptr || table_->get_accChild(id, &child) != S_OK || child == nullptr)
      return nullptr;
    IAccessible* out = nullptr;
    // The child comes as an IDispatch, whose reference is dropped once the IAccessible is
    // obtained. The caller owns the object returned and has to release it.
    child->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&out));
    child->Release();
    return out;
  }
  // Each cell of a row as "role 'name' states", states as F (focused) and S (selected).
  std::vector<std::string> Cells(int row) const {
    std::vector<std::string> cells;
    IAccessible* r = Row(row);
    if (r == nullptr) return {"no row"};
    long count = 0;
    r->get_accChildCount(&count);
    // The cells are asked for through their row, by column number from 1.
    for (LONG c = 1; c <= count; ++c) {
      VARIANT id{};
      id.vt = VT_I4;
      id.lVal = c;
      VARIANT state{};
      r->get_accState(id, &state);
      std::string flags;
      if ((state.lVal & STATE_SYSTEM_FOCUSED) != 0) flags += "F";
      if ((state.lVal & STATE_SYSTEM_SELECTED) != 0) flags += "S";
      cells.push_back(Describe(r, c) + (flags.empty() ? "" : " " + flags));
    }
    r->Release();
    return cells;
  }
  // The events received since the last call, pumping this thread's messages for them, each as
  // "focus 'name'", "selection 'name'", "selection within" or "reorder", sorted.
  std::vector<std::string> TakeEvents() {
    // Waits a fifth of a second in all. Events from another thread are delivered only while this
    // thread looks for messages, so sleeping alone would gather none.
    const DWORD until = GetTickCount() + 200;
    MSG msg{};
    while (GetTickCount() < until) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(10);
    }
    // Out of context, the order of delivery is the system's: sorted here.
    std::vector<std::string> events;
    // The swap hands out the events and leaves the list empty for the next call.
    events.swap(events_);
    std::sort(events.begin(), events.end());
    return events;
  }

  static std::string Name(IAccessible* object, LONG child) {
    VARIANT id{};
    id.vt = VT_I4;
    id.lVal = child;
    BSTR name = nullptr;
    // A question mark stands for no name at all, so it differs from an empty name, which the table
    // itself has.
    if (object->get_accName(id, &name) != S_OK || name == nullptr) return "?";
    char text[512] = {};
    // The last byte of the zeroed buffer is left out, so the text stays terminated. The name
    // belongs to the caller and is freed after the conversion.
    WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text - 1, nullptr, nullptr);
    SysFreeString(name);
    return text;
  }

 private:
  static std::string RoleName(LONG role) {
    switch (role) {
      case ROLE_SYSTEM_TABLE:
        return "table";
      case ROLE_SYSTEM_ROW:
        return "row";
      case ROLE_SYSTEM_CELL:
        return "cell";
      case ROLE_SYSTEM_COLUMNHEADER:
        return "columnheader";
      default:
        // A role the tests do not expect appears by its number, which a failed comparison then
        // shows.
        return "role" + std::to_string(role);
    }
  }
  static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                               DWORD, DWORD) {
    // The hook reports all windows of the dialog's thread. Events of other windows, or of parts of
    // the grid such as its scroll bars, are dropped.
    if (self_ == nullptr || window != self_->grid_ || object != OBJID_CLIENT) return;
    // The child number in the event is handed to the table, which gives the name of the cell it
    // stands for. An event about the table itself gets an empty name.
    const auto named = [&](const char* what) {
      return std::string(what) + " '" +
             (child == CHILDID_SELF || self_->table_ == nullptr ? "" : Name(self_->table_, child)) +
             "'";
    };
    switch (event) {
      case EVENT_OBJECT_FOCUS:
        self_->events_.push_back(named("focus"));
        break;
      case EVENT_OBJECT_SELECTION:
        self_->events_.push_back(named("selection"));
        break;
      case EVENT_OBJECT_SELECTIONWITHIN:
        self_->events_.push_back("selection within");
        break;
      case EVENT_OBJECT_REORDER:
        self_->events_.push_back("reorder");
        break;
      // The hooked range also holds events for adding to and removing from a selection, which are
      // passed over.
      default:
        break;
    }
  }

  static inline ScreenReader* self_ = nullptr;
  HWND grid_;
  IAccessible* table_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<std::string> events_;
};

using Texts = std::vector<std::string>;

TEST_F(RecipientListWindow, AScreenReaderHearsATableOfNamedCells) {
  faxbridge::TfrmRecipients dialog(nullptr);
  dialog.Records->Add(R"(recipient("555-01-23",,,"Sales Desk","Example Trading",,,,"Fax"))");
  dialog.Records->Add(R"(recipient("555-04-56",,,,,,,,"Fax"))");
  dialog.Records->Add(R"(recipient("555-07-89",,,"Ann","Acme",,,,"Fax"))");
  std::string table, title, record, value;
  Texts titles, first, firstAfterDown, secondAfterDown, thirdAfterShift, eventsDown, eventsShift,
      eventsDelete, afterDelete;
  bool hooked = false;
  ShowDoing(dialog, [&](HWND box) {
    // Made within the step, so that it runs on the driver's thread and asks the dialog from
    // outside its own thread, as a screen reader does.
    ScreenReader reader(Grid(box));
    ASSERT_NE(reader.Table(), nullptr) << "no accessible object for the grid";
    table = reader.Describe(reader.Table());
    IAccessible* titleRow = reader.Row(0);
    title = reader.Describe(titleRow);
    if (titleRow != nullptr) titleRow->Release();
    IAccessible* recordRow = reader.Row(1);
    record = reader.Describe(recordRow);
    if (recordRow != nullptr) recordRow->Release();
    titles = reader.Cells(0);
    first = reader.Cells(1);
    if (IAccessible* row = reader.Row(1)) {
      VARIANT id{};
      id.vt = VT_I4;
      // Child 2 of a row is column 1, the company.
      id.lVal = 2;
      BSTR text = nullptr;
      if (row->get_accValue(id, &text) == S_OK && text != nullptr) {
        char narrow[128] = {};
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
        value = narrow;
        SysFreeString(text);
      }
      row->Release();
    }
    // Throws away the events from the opening of the dialog, so that the next call gives those of
    // the Down key alone.
    reader.TakeEvents();
    PressKeys({VK_DOWN});
    eventsDown = reader.TakeEvents();
    firstAfterDown = reader.Cells(1);
    secondAfterDown = reader.Cells(2);
    PressKeys({VK_SHIFT, VK_DOWN});
    eventsShift = reader.TakeEvents();
    thirdAfterShift = reader.Cells(3);
    PressKeys({VK_MENU, 'D'});  // deletes the record of row 2
    eventsDelete = reader.TakeEvents();
    afterDelete = {reader.Describe(reader.Table())};
    // Row 2 held the deleted record; the one after it has moved up, so Ann is expected there.
    for (const std::string& cell : reader.Cells(2)) afterDelete.push_back(cell);
    hooked = reader.Hooked();
  });
  // Four children are the title row and three records. After the deletion below, three are
  // expected.
  EXPECT_EQ(table, "table 4 ''");
  EXPECT_EQ(title, "row 3 'Name, Company, Fax No'");
  EXPECT_EQ(record, "row 3 'Sales Desk, Example Trading, 555-01-23'");
  EXPECT_EQ(value, "Example Trading") << "a cell's value is its text";
  EXPECT_EQ(titles, (Texts{"columnheader -1 'Name'", "columnheader -1 'Company'",
                           "columnheader -1 'Fax No'"}));
  // The grid has the focus from the start: its current cell is focused and selected.
  EXPECT_EQ(first, (Texts{"cell -1 'Name: Sales Desk' FS", "cell -1 'Company: Example Trading'",
                          "cell -1 'Fax No: 555-01-23'"}));
  EXPECT_EQ(firstAfterDown,
            (Texts{"cell -1 'Name: Sales Desk'", "cell -1 'Company: Example Trading'",
                   "cell -1 'Fax No: 555-01-23'"}));
  // A cell without text is read by its column title alone, while one with text has the title, a
  // colon and the text.
  EXPECT_EQ(secondAfterDown,
            (Texts{"cell -1 'Name' FS", "cell -1 'Company'", "cell -1 'Fax No: 555-04-56'"}));
  // Shift+Down has added this row to the range, but the focus is still on the current cell in row
  // 2, so the cell is S without F.
  EXPECT_EQ(thirdAfterShift, (Texts{"cell -1 'Name: Ann' S", "cell -1 'Company: Acme'",
                                    "cell -1 'Fax No: 555-07-89'"}));
  EXPECT_EQ(eventsDown, (Texts{"focus 'Name'", "selection 'Name'"}));
  EXPECT_EQ(eventsShift, (Texts{"selection within"}));
  // Alt+D left the focus on the Delete button: the new current cell is selected, not focused.
  EXPECT_EQ(eventsDelete, (Texts{"reorder", "selection 'Name: Ann'"}));
  EXPECT_EQ(afterDelete, (Texts{"table 3 ''", "cell -1 'Name: Ann' S", "cell -1 'Company: Acme'",
                                "cell -1 'Fax No: 555-07-89'"}));
  EXPECT_TRUE(hooked);
}

// A location as "left,top width x height".
std::string Place(long left, long top, long width, long height) {
  return std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x" +
         std::to_string(height);
}

// Gives none for every result other than S_OK, so an element without a place differs from one of
// size 0 at 0,0.
std::string LocationOf(IAccessible* object, LONG child) {
  if (object == nullptr) return "no object";
  VARIANT id{};
  id.vt = VT_I4;
  id.lVal = child;
  long left = 0, top = 0, width = 0, height = 0;
  const HRESULT hr = object->accLocation(&left, &top, &width, &height, id);
  if (hr != S_OK) return "none";
  return Place(left, top, width, height);
}

// The name of what a screen reader finds at a point on the screen.
std::string NameAt(IAccessible* table, POINT screen) {
  if (table == nullptr) return "no object";
  VARIANT found{};
  if (table->accHitTest(screen.x, screen.y, &found) != S_OK) return "nothing";
  // A cell has to come back as an object of its own. The table answering with a plain child
  // number, as it does for itself, ends here.
  if (found.vt != VT_DISPATCH || found.pdispVal == nullptr) return "the table itself";
  IAccessible* object = nullptr;
  found.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object));
  // The object and the IDispatch are separate references, and each is released once.
  found.pdispVal->Release();
  if (object == nullptr) return "no object";
  const std::string name = ScreenReader::Name(object, CHILDID_SELF);
  object->Release();
  return name;
}

// Where a screen reader's or a magnifier's highlight goes: the cells in screen coordinates,
// the grid's client area as the table.
TEST_F(RecipientListWindow, AScreenReaderFindsEachCellWhereItIsOnTheScreen) {
  faxbridge::TfrmRecipients dialog(nullptr);
  dialog.Records->Add(R"(recipient("555-01-23",,,"Sales Desk","Example Trading",,,,"Fax"))");
  dialog.Records->Add(R"(recipient("555-07-89",,,"Ann","Acme",,,,"Fax"))");
  POINT origin{};
  RECT client{};
  std::string table, company, fax;
  std::vector<std::string> named;
  ShowDoing(dialog, [&](HWND box) {
    HWND grid = Grid(box);
    // Each expected place below is worked out from this screen position of the grid's client area.
    ClientToScreen(grid, &origin);
    GetClientRect(grid, &client);
    ScreenReader reader(grid);
    table = LocationOf(reader.Table(), CHILDID_SELF);
    IAccessible* row = reader.Row(1);
    company = LocationOf(row, 2);
    if (row != nullptr) row->Release();
    row = reader.Row(2);
    fax = LocationOf(row, 3);
    if (row != nullptr) row->Release();
    // Pairs of column and row: a company, a fax number and a title cell.
    for (const auto& [c, r] : {std::pair{1, 1}, {2, 2}, {0, 0}})
      named.push_back(NameAt(reader.Table(), CellPoint(box, c, r)));
  });
  // The dialog is centred: its grid is nowhere near the screen's corner.
  ASSERT_GT(origin.x, 100);
  // Were the grid at the corner, a place given in client coordinates would look the same as one in
  // screen coordinates.
  ASSERT_GT(origin.y, 100);
  EXPECT_EQ(table, Place(origin.x, origin.y, client.right, client.bottom));
  // Row 1 begins 19 pixels down and column 1 begins at 134, with a size of 203x18. The lines
  // between the cells do not belong to them. Row 2, column 2 is at 338,38 from the grid's corner.
  EXPECT_EQ(company, Place(origin.x + ColLeft(1), origin.y + kRowPitch, kColWidths[1], 18));
  EXPECT_EQ(fax, Place(origin.x + ColLeft(2), origin.y + 2 * kRowPitch, kColWidths[2], 18));
  EXPECT_EQ(named, (Texts{"Company: Example Trading", "Fax No: 555-07-89", "Name"}));
}

// "on" or "off" for a row and its second cell: off when the state says both invisible and off
// the screen.
std::string Shown(const ScreenReader& reader, int row) {
  IAccessible* r = reader.Row(row);
  if (r == nullptr) return "no row";
  const auto shown = [r](LONG child) {
    VARIANT id{};
    id.vt = VT_I4;
    id.lVal = child;
    VARIANT state{};
    r->get_accState(id, &state);
    const LONG off = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
    // Half stands for one of the two flags without the other, which matches neither expectation.
    return (state.lVal & off) == off ? "off" : (state.lVal & off) == 0 ? "on" : "half";
  };
  const std::string seen = std::string("row ") + shown(CHILDID_SELF) + " cell " + shown(2);
  r->Release();
  return "row " + std::to_string(row) + ": " + seen;
}

// A screen reader skips what is scrolled out of view, above the view or below it.
TEST_F(LongList, RowsOutOfViewAreOffTheScreenToAScreenReader) {
  Texts firstPage, lastPage;
  ShowDoing([&](HWND box) {
    ScreenReader reader(Grid(box));
    // The title row, a record on the first page and one far below it.
    for (int row : {0, 5, 20}) firstPage.push_back(Shown(reader, row));
    ClickAt(CellPoint(box, 0, 1));
    PressKeys({kCtrl, VK_END});
    // The view now starts at record 22, so 5 and 20 are above it and 25 is within it. The title
    // row does not scroll away.
    for (int row : {0, 5, 20, 25}) lastPage.push_back(Shown(reader, row));
  });
  EXPECT_EQ(firstPage,
            (Texts{"row 0: row on cell on", "row 5: row on cell on", "row 20: row off cell off"}));
  EXPECT_EQ(lastPage, (Texts{"row 0: row on cell on", "row 5: row off cell off",
                             "row 20: row off cell off", "row 25: row on cell on"}));
}

BOOL CALLBACK MatchHint(HWND window, LPARAM found) {
  // The thread may keep a hint window that is hidden, so being visible is part of the match.
  if (ClassOf(window) != "THintWindow" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The text of the hint the dialog's thread shows, "" with none shown, once it is `expected`
// or a while has passed; where it is, in screen coordinates.
std::string HintOnceItIs(HWND box, const std::string& expected, RECT* where = nullptr) {
  // A hint is a top-level window and not a child of the dialog, so it is looked for among the
  // windows of the dialog's thread.
  const DWORD thread = GetWindowThreadProcessId(box, nullptr);
  std::string text;
  // Up to 100 looks 20 ms apart, about two seconds. The loop ends at the first look that agrees,
  // so for an expected empty text it ends as soon as no hint is seen.
  for (int tries = 0; tries < 100; ++tries) {
    HWND hint = nullptr;
    EnumThreadWindows(thread, MatchHint, reinterpret_cast<LPARAM>(&hint));
    text = hint != nullptr ? TextOf(hint) : "";
    // Written only when a hint is visible; otherwise the caller's rectangle keeps what it held.
    if (hint != nullptr && where != nullptr) GetWindowRect(hint, where);
    if (text == expected) break;
    Sleep(20);
  }
  return text;
}

// The ink of the cell ends in three dots on one line (an ellipsis), inside the cell.
std::string EndOfInk(const Capture& grid, int col, int row, COLORREF colour) {
  // The columns of ink, right to left, each as its top and bottom row.
  std::vector<std::pair<int, int>> groups;  // top, bottom of each run of inked columns
  // How many pixel columns wide each run is, in step with groups. Both go from right to left, so
  // entry 0 is the last dot.
  std::vector<int> widths;
  int rightmost = -1;
  bool inRun = false;
  // Ends as soon as a fourth run has begun: three dots and the first sign of the text before them
  // are enough.
  for (int x = ColLeft(col) + kColWidths[col] - 2; x > ColLeft(col) && groups.size() <= 3; --x) {
    int top = 1 << 20, bottom = -1;
    for (int y = row * kRowPitch + 1; y < row * kRowPitch + 17; ++y)
      if (grid.At(x, y) == colour) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    // A column without ink ends the run, and the next inked one starts a new group.
    if (bottom < 0) {
      inRun = false;
      continue;
    }
    if (rightmost < 0) rightmost = x;
    if (!inRun) {
      groups.push_back({top, bottom});
      widths.push_back(0);
    }
    inRun = true;
    groups.back() = {std::min(groups.back().first, top), std::max(groups.back().second, bottom)};
    ++widths.back();
  }
  if (groups.size() < 4) return "too little ink";
  // The scan starts at the last pixel column but one of the cell. Ink there means the text runs on
  // to the edge.
  if (rightmost > ColLeft(col) + kColWidths[col] - 3) return "ink at the cell's edge";
  for (int i = 0; i < 3; ++i) {
    // A dot is at most 3 pixels high and 3 wide.
    if (groups[i].second - groups[i].first > 2 || widths[i] > 3) return "no dot at the end";
    // The bottom of each dot has to agree with that of the last dot or with the ink just before
    // the dots.
    if (groups[i].second != groups[3].second && groups[i].second != groups[0].second)
      return "dots not on one line";
  }
  return "ellipsis";
}

// A text longer than its column: drawn cut with an ellipsis, shown whole in a hint below the
// cell under the pointer or the current cell on the keyboard, and read whole by a screen
// reader.
TEST_F(RecipientListWindow, ACutTextEndsInAnEllipsisAndShowsWholeInAHint) {
  faxbridge::TfrmRecipients dialog(nullptr);
  // The first record is cut in all three columns. The second fits in all of them, so none of its
  // cells may have a hint.
  dialog.Records->Add(std::string("recipient(\"") + kLongFaxNo + "\",,,\"" + kLongName + "\",\"" +
                      kLongCompany + "\",,,,\"Fax\")");
  dialog.Records->Add(R"(recipient("555-07-89",,,"Ann","Acme",,,,"Fax"))");
  Capture grid;
  std::string value, name;
  Texts hints;
  RECT faxHint{};
  POINT origin{};
  Capture withHint;
  ShowDoing(dialog, [&](HWND box) {
    // The pointer is moved off the grid, so that no hint lies over the cells when the picture is
    // taken.
    MovePointerTo({0, 0});
    grid = testing_support::CaptureClient(Grid(box));
    ClientToScreen(Grid(box), &origin);
    // Under the pointer: a cut cell, then a whole one, then the cut one again.
    MovePointerTo(CellPoint(box, 2, 1));
    hints.push_back(HintOnceItIs(box, kLongFaxNo, &faxHint));
    MovePointerTo(CellPoint(box, 1, 2));
    hints.push_back(HintOnceItIs(box, ""));
    MovePointerTo(CellPoint(box, 1, 1));
    hints.push_back(HintOnceItIs(box, kLongCompany));
    // Off the grid: gone.
    MovePointerTo({0, 0});
    hints.push_back(HintOnceItIs(box, ""));
    // The current cell on the keyboard, from Ann's row.
    ClickAt(CellPoint(box, 0, 2));
    // With the pointer away again, a hint that appears from here on comes from the current cell
    // and not from the mouse.
    MovePointerTo({0, 0});
    hints.push_back(HintOnceItIs(box, ""));
    // From Ann's name up to the long name, and with End on to the long fax number in the same row.
    PressKeys({VK_UP});
    hints.push_back(HintOnceItIs(box, kLongName));
    PressKeys({VK_END});
    RECT shown{}, dialogWindow{};
    hints.push_back(HintOnceItIs(box, kLongFaxNo, &shown));
    GetWindowRect(box, &dialogWindow);
    // The hint may reach beyond the dialog, so the picture covers the rectangle around both.
    UnionRect(&shown, &shown, &dialogWindow);
    withHint = testing_support::CaptureScreen(box, shown);
    // Down leads to 555-07-89, which fits its column, so the hint has to go.
    PressKeys({VK_DOWN});
    hints.push_back(HintOnceItIs(box, ""));
    ScreenReader reader(Grid(box));
    if (IAccessible* row = reader.Row(1)) {
      VARIANT id{};
      id.vt = VT_I4;
      // Child 3 of a row is column 2, the fax number.
      id.lVal = 3;
      BSTR text = nullptr;
      if (row->get_accValue(id, &text) == S_OK && text != nullptr) {
        char narrow[128] = {};
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
        value = narrow;
        SysFreeString(text);
      }
      name = ScreenReader::Name(row, 3);
      row->Release();
    }
  });
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_EQ(EndOfInk(grid, 0, 1, GetSysColor(COLOR_HIGHLIGHTTEXT)), "ellipsis");
  EXPECT_EQ(EndOfInk(grid, 1, 1, text), "ellipsis");
  EXPECT_EQ(EndOfInk(grid, 2, 1, text), "ellipsis");
  EXPECT_NEAR(InkIn(grid, 1, 2, text).Width(), TextWidth("Acme"), 3) << "a whole text is not cut";
  // In the order of the steps: the pointer on a cut cell, a whole one, a cut one and off the grid,
  // then the click on Ann, Up, End and Down.
  EXPECT_EQ(hints, (Texts{kLongFaxNo, "", kLongCompany, "", "", kLongName, kLongFaxNo, ""}));
  // Just below the cell, from its left.
  EXPECT_EQ(faxHint.left, origin.x + ColLeft(2));
  // Row 1 starts 19 pixels down and is 18 high, and the hint begins one pixel below that: 19 + 18
  // + 1 = 38.
  EXPECT_EQ(faxHint.top, origin.y + kRowPitch + 18 + 1);
  // The hint over the dialog, kept in this suite's build folder.
  EXPECT_TRUE(
      testing_support::WritePng(withHint, FAXBRIDGE_TEST_OUTPUT_DIR "/recipient-list-hint.png"));
  // The whole number needs more room than its column has, so the hint must be wider than the
  // column.
  EXPECT_GT(faxHint.right - faxHint.left, kColWidths[2]);
  EXPECT_EQ(value, kLongFaxNo);
  EXPECT_EQ(name, std::string("Fax No: ") + kLongFaxNo);
}

// The handler below is a plain function, so the dialog it closes and the object it takes pass
// through these two globals. The test sets the first and clears both at its end.
faxbridge::TfrmRecipients* gShown = nullptr;
IAccessible* gHeldTable = nullptr;
// A Delete handler that takes the grid's accessible object on the dialog's own thread, as an
// in-process client would, and closes the dialog.
void HoldTheTableAndClose(vcl::TObject*, const void*) {
  // The handler is given no window handle, so the dialog is found by its title and the grid within
  // it.
  HWND grid = Find(FindWindowA(nullptr, "List of Recipients"), "TStringGrid");
  AccessibleObjectFromWindow(grid, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                             reinterpret_cast<void**>(&gHeldTable));
  gShown->Close();
}
constexpr vcl::TMethodInfo kHoldTheTableAndClose{"HoldTheTableAndClose",
                                                 &vcl::kNotifyEventSignature, HoldTheTableAndClose};

TEST_F(RecipientListWindow, TheAccessibleObjectOutlivesItsWindowOnlyAsDisconnected) {
  // ShowModal runs the click handler on this thread, so COM is initialized here and not in a step
  // of the driver.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  faxbridge::TfrmRecipients dialog(nullptr);
  dialog.Records->Add(R"(recipient("555-1",,,"Ann",,,,,"Fax"))");
  gShown = &dialog;
  dialog.btnDelete->SetOnClick(vcl::TNotifyEvent{{&dialog, &kHoldTheTableAndClose}});
  ShowDoing(dialog, [](HWND box) { ClickButton(box, "&Delete"); });
  // The dialog has closed by now, but the reference taken in the handler is still held. Calls
  // through it must fail with an error and not reach for the window that is gone.
  ASSERT_NE(gHeldTable, nullptr);
  long children = -1;
  const HRESULT count = gHeldTable->get_accChildCount(&children);
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT named = gHeldTable->get_accName(self, &name);
  // Which of the three errors comes depends on who answers for the vanished window, so each of
  // them is accepted.
  const auto gone = [](HRESULT hr) {
    return hr == CO_E_OBJNOTCONNECTED || hr == RPC_E_DISCONNECTED || hr == E_FAIL;
  };
  EXPECT_TRUE(gone(count)) << std::hex << count;
  EXPECT_TRUE(gone(named)) << std::hex << named;
  EXPECT_EQ(name, nullptr);
  // Released before COM is shut down on this thread.
  gHeldTable->Release();
  gHeldTable = nullptr;
  gShown = nullptr;
  CoUninitialize();
}

struct EndCase {
  const char* what;
  std::function<void(HWND box)> close;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.what; }

class ClosingTheWindow : public RecipientListWindow,
                         public ::testing::WithParamInterface<EndCase> {};

// Each way of closing ends the display, leaves the survivors in the queue and gives the
// activation back to the window that was active before.
TEST_P(ClosingTheWindow, EndsTheDisplayAndGivesTheActivationBackToTheHost) {
  HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(host, nullptr) << GetLastError();
  // The host has to be the active window before the dialog opens, as the test expects it to become
  // the owner and to get the activation back. The check after it stops the test where the desktop
  // does not allow that.
  SetForegroundWindow(host);
  ASSERT_EQ(GetActiveWindow(), host);
  testing_support::Queue(fax_, {"555-1", "555-2", "555-3"});
  const std::vector<std::string> queued = Lines(fax_.Recipients());
  HWND owner = nullptr;
  ShowAnswering(Do([&owner](HWND box) {
                  // Owned by the host: no taskbar button of its own, never behind the host.
                  owner = GetWindow(box, GW_OWNER);
                  ClickAt(CellPoint(box, 0, 2));
                  ClickButton(box, "&Delete");
                }).Then(Do(GetParam().close)));
  // The handle was only noted in the step; it is compared here, back on the test's own thread.
  EXPECT_EQ(owner, host);
  // Row 2, index 1, was deleted before the closing, so the first and the third record stay
  // whichever way the window is closed.
  EXPECT_EQ(Lines(fax_.Recipients()), (std::vector<std::string>{queued[0], queued[2]}));
  EXPECT_EQ(fax_.RecipientCount(), 2);
  EXPECT_EQ(GetActiveWindow(), host);
  EXPECT_EQ(GetForegroundWindow(), host);
  DestroyWindow(host);
}

// Each case runs after a click on Delete, so the focus is on that button when it begins. The
// system menu's Close is posted, so the step does not wait for the window to end.
INSTANTIATE_TEST_SUITE_P(
    RecipientListWindow, ClosingTheWindow,
    testing::Values(EndCase{"the close box", [](HWND box) { ClickAt(CloseBoxPoint(box)); }},
                    EndCase{"the Close button", [](HWND box) { ClickButton(box, "&Close"); }},
                    EndCase{"Alt+C",
                            [](HWND) {
                              PressKeys({VK_MENU, 'C'});
                            }},
                    EndCase{"Alt+F4",
                            [](HWND) {
                              PressKeys({VK_MENU, VK_F4});
                            }},
                    EndCase{"Tab from the clicked Delete to Close, then Enter",
                            [](HWND) {
                              // Tab takes the focus from Delete to Close, and Enter then presses
                              // the button that has the focus.
                              PressKeys({VK_TAB});
                              PressKeys({VK_RETURN});
                            }},
                    EndCase{"the system menu's Close",
                            [](HWND box) { PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0); }}));

TEST_F(RecipientListWindow, DeletingTheLastRecordDisablesDeleteAndTheKeysStillWork) {
  testing_support::Queue(fax_, {"555-1"});
  bool deleteEnabled = true;
  bool focusInside = false;
  const SeenBox seen =
      ShowAnswering(Do([](HWND) {
                      PressKeys({VK_MENU, 'D'});
                    })
                        .Then(Do([&](HWND box) {
                          deleteEnabled = IsWindowEnabled(Find(box, "Button", "&Delete")) != FALSE;
                          // The focus belongs to the dialog's thread, and GetFocus would tell only
                          // about the caller's own, so that thread's state is asked for.
                          GUITHREADINFO info{};
                          info.cbSize = sizeof info;
                          focusInside =
                              GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) &&
                              IsChild(box, info.hwndFocus);
                          PressKeys({VK_MENU, 'D'});  // a disabled button: nothing
                        }))
                        .Then(Do([](HWND) {
                          PressKeys({VK_MENU, 'C'});
                        })));
  // Three steps taken means that the dialog was still open after the second Alt+D and that Alt+C
  // still reached it.
  EXPECT_EQ(seen.stepsTaken, 3);
  EXPECT_FALSE(deleteEnabled);
  EXPECT_TRUE(focusInside) << "the focus left the dialog with the disabled button";
  EXPECT_EQ(fax_.Recipients().Count(), 0);
  EXPECT_EQ(fax_.RecipientCount(), 0);
}

void FailingClick(vcl::TObject*, const void*) { throw vcl::Exception("the handler failed"); }
constexpr vcl::TMethodInfo kFailingClick{"FailingClick", &vcl::kNotifyEventSignature, FailingClick};

// An exception thrown in a click handler has to leave through ShowModal, with the windows of the
// thread enabled again on the way.
TEST_F(RecipientListWindow, AFailingHandlerEndsTheDisplayAndReachesTheCaller) {
  HWND before = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(before, nullptr);
  faxbridge::TfrmRecipients dialog(nullptr);
  dialog.Records->Add(R"(recipient("555-1",,,,,,,,"Fax"))");
  dialog.btnDelete->SetOnClick(vcl::TNotifyEvent{{&dialog, &kFailingClick}});
  // There is no step that closes the dialog: the exception itself has to end the display.
  BoxDriver driver({Do([](HWND box) { ClickButton(box, "&Delete"); })});
  EXPECT_THROW(dialog.ShowModal(), vcl::Exception);
  const std::vector<SeenBox> boxes = driver.Finish();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.front().problem, "") << "the window went with the failure";
  EXPECT_TRUE(IsWindowEnabled(before));
  DestroyWindow(before);
  // The form can be shown again.
  BoxDriver again({ClickClose()});
  // With the failing handler removed, the second display ends by the Close button, which gives
  // mrCancel.
  dialog.btnDelete->SetOnClick({});
  EXPECT_EQ(dialog.ShowModal(), vcl::mrCancel);
  EXPECT_EQ(again.Finish().size(), 1u);
}

BOOL CALLBACK CountShown(HWND window, LPARAM count) {
  // Counts windows that are visible and, even when hidden, those of the system's dialog class,
  // #32770.
  if (IsWindowVisible(window) || ClassOf(window) == "#32770") ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST(RecipientListWindowNotShown, AModalHandlerMakesNoWindow) {
  TovWinFax fax(nullptr);
  testing_support::Queue(fax, {"555-1"});
  // Starts at -1, so the test also fails if the handler is never called. The handler sets it to 0
  // before it counts.
  int windows = -1;
  vcl::TModalHandlerScope handler([&](vcl::TForm&) {
    windows = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountShown, reinterpret_cast<LPARAM>(&windows));
  });
  // The handler runs within this call and takes the place of the display, so the windows are
  // counted while the dialog would be up.
  fax.ShowRecipientList();
  EXPECT_EQ(windows, 0);
}

class ScreenDensity : public ::testing::TestWithParam<int> {};

// Runs the dialog's layout test of this program in a process of its own at the density.
TEST_P(ScreenDensity, ScalesEveryControlAsTheFormsOfThePlatformScale) {
  const int dpi = GetParam();
  // In force until the test ends, so the child starts under it. A process keeps the system density
  // it started with, hence the child.
  const LogPixels setting(static_cast<DWORD>(dpi));
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string command = std::string("\"") + exe +
                        "\" --gtest_also_run_disabled_tests "
                        "--gtest_filter=RecipientListAtDensity.DISABLED_*";
  // The child gets the value with its copy of the environment. It is removed here right after the
  // start, so nothing later in this process sees it.
  SetEnvironmentVariableA("FAXBRIDGE_SCREEN_DPI", std::to_string(dpi).c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableA("FAXBRIDGE_SCREEN_DPI", nullptr);
  ASSERT_TRUE(started) << GetLastError();
  const DWORD waited = WaitForSingleObject(process.hProcess, 120000);
  DWORD code = 1;
  // A child that hangs is ended after two minutes and reported by the first expectation below.
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the child did not end";
  // A GoogleTest program returns 0 only when no test in it failed, so the exit code carries the
  // child's result.
  EXPECT_EQ(code, 0u) << "the layout at " << dpi << " dpi: see the child's output above";
}

INSTANTIATE_TEST_SUITE_P(RecipientListWindow, ScreenDensity, testing::Values(120, 144),
                         [](const testing::TestParamInfo<int>& p) {
                           // The suffix makes the tests' names end in 120dpi and 144dpi.
                           return std::to_string(p.param) + "dpi";
                         });

// Run by ScreenDensity in a process started at FAXBRIDGE_SCREEN_DPI.
TEST(RecipientListAtDensity, DISABLED_LaysOutAtTheScreensDensity) {
  char value[16] = {};
  // Without the variable, as when the disabled test is run by hand, it fails here instead of
  // checking against a density of 0.
  ASSERT_GT(GetEnvironmentVariableA("FAXBRIDGE_SCREEN_DPI", value, sizeof value), 0u);
  const int dpi = std::atoi(value);
  HDC screen = GetDC(nullptr);
  const int seenDpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // Checked before anything is measured, because a child that still saw 96 dpi would make all the
  // sizes below look wrong.
  ASSERT_EQ(seenDpi, dpi);
  // MulDiv rounds to the nearest: 449 gives 561.25, so 561, at 120 dpi and 673.5, so 674, at 144
  // dpi.
  const auto scaled = [dpi](int v) { return MulDiv(v, dpi, 96); };

  TovWinFax fax(nullptr);
  testing_support::QueueWorkedExample(fax);
  testing_support::Queue(fax, {"555-07-89"});
  QueueLongRecipient(fax);
  std::vector<std::string> tree;
  RECT client{};
  LOGFONTA font{};
  std::vector<RECT> cells;  // row 1's cells, then row 2's first, on the screen
  Capture whole;
  BoxDriver driver({Do([&](HWND box) {
                      testing_support::MovePointerTo({0, 0});
                      GetClientRect(box, &client);
                      Describe(box, 1, tree);
                      GetObjectA(reinterpret_cast<HFONT>(SendMessageA(
                                     Find(box, "Button", "&Delete"), WM_GETFONT, 0, 0)),
                                 sizeof font, &font);
                      ScreenReader reader(Grid(box));
                      // The cell rectangles come through the accessible objects, in screen
                      // coordinates. The three columns of row 1 give the widths, and the first
                      // cell of row 2 gives the row pitch.
                      for (const auto& [row, col] : {std::pair{1, 0}, {1, 1}, {1, 2}, {2, 0}}) {
                        IAccessible* r = reader.Row(row);
                        if (r == nullptr) break;
                        VARIANT id{};
                        id.vt = VT_I4;
                        id.lVal = col + 1;
                        long left = 0, top = 0, width = 0, height = 0;
                        r->accLocation(&left, &top, &width, &height, id);
                        cells.push_back({left, top, left + width, top + height});
                        r->Release();
                      }
                      whole = testing_support::CaptureWindow(box);
                    }).Then(ClickClose())});
  fax.ShowRecipientList();
  ASSERT_EQ(driver.Finish().size(), 1u);

  const std::string name =
      std::string(FAXBRIDGE_TEST_OUTPUT_DIR) + "/recipient-list-" + std::to_string(dpi) + "dpi.png";
  ASSERT_TRUE(testing_support::WritePng(whole, name.c_str()));
  EXPECT_EQ(client.right, scaled(449));
  EXPECT_EQ(client.bottom, scaled(273));
  // Writes a line as Describe does, with the sizes of the 96 dpi layout scaled one by one and not
  // added up first.
  const auto at = [&](int depth, const char* cls, const char* text, int l, int t, int w, int h) {
    return std::to_string(depth) + " " + cls + " '" + text + "' " + std::to_string(scaled(l)) +
           "," + std::to_string(scaled(t)) + " " + std::to_string(scaled(w)) + "x" +
           std::to_string(scaled(h));
  };
  EXPECT_EQ(tree, (std::vector<std::string>{
                      at(1, "TPanel", "", 0, 0, 449, 273),
                      at(2, "TPanel", "", 1, 1, 447, 238),
                      at(3, "TStringGrid", "", 1, 1, 445, 197),
                      at(2, "TPanel", "", 1, 239, 447, 33),
                      at(3, "Button", "&Delete", 8, 8, 75, 21),
                      at(3, "Button", "&Close", 344, 8, 75, 21),
                  }));
  // Plain numbers at one density, so that the expectations do not rest on scaled() alone: 273
  // becomes 409.5 and so 410, 75 becomes 112.5 and so 113, 21 becomes 31.5 and so 32.
  if (dpi == 144) {
    EXPECT_EQ(client.right, 674);
    EXPECT_EQ(client.bottom, 410);
    EXPECT_EQ(tree.back(), "3 Button '&Close' 516,12 113x32");
  }
  // The sign is kept, as it marks a character height: at 120 dpi, -11 becomes -13.75 and so -14.
  EXPECT_EQ(font.lfHeight, scaled(-11));
  ASSERT_EQ(cells.size(), 4u);
  const int widths[] = {133, 203, 103};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(cells[c].right - cells[c].left, scaled(widths[c])) << "column " << c;
    EXPECT_EQ(cells[c].bottom - cells[c].top, scaled(18));
  }
  // The line between cells stays one pixel at each density. At 144 dpi column 1 starts 200 + 1 =
  // 201 after column 0, and a row is 27 + 1 = 28 below the one before.
  EXPECT_EQ(cells[1].left - cells[0].left, scaled(133) + 1) << "a column and its line";
  EXPECT_EQ(cells[3].top - cells[0].top, scaled(18) + 1) << "the row pitch";
}

}  // namespace

namespace {

// The manifest a program carries, or "" without one.
std::string ManifestOf(const char* program) {
  // Loaded as data, so that no code of the program runs and its resources can still be read.
  HMODULE module = LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return "";
  std::string text;
  // Resource type 24 is RT_MANIFEST, and 1 is the name an executable's own manifest has. A program
  // without one leaves the text empty.
  if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)))
    if (HGLOBAL data = LoadResource(module, found))
      text.assign(static_cast<const char*>(LockResource(data)), SizeofResource(module, found));
  // The text is a copy by now; the resource itself goes when the module is freed.
  FreeLibrary(module);
  return text;
}

// The programs that show the dialog say they scale themselves, so Windows does not stretch
// their windows' bitmaps.
TEST(DpiAwareness, TheProgramsShowingTheDialogDeclareIt) {
  // Asks Windows about this running process, while the loop below reads what the program files
  // declare.
  EXPECT_TRUE(IsProcessDPIAware());
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::vector<std::string> programs{self};
#ifdef FAXBRIDGE_CLI_EXE
  // Checked as well when the build names the command-line program; otherwise this test program is
  // the only one.
  programs.emplace_back(FAXBRIDGE_CLI_EXE);
#endif
  for (const std::string& program : programs) {
    const std::string manifest = ManifestOf(program.c_str());
    // Windows 10 and later read dpiAwareness first, older ones dpiAware only.
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
                            "WindowsSettings\">true</dpiAware>"),
              std::string::npos)
        << program << ":\n"
        << manifest;
    EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">system</dpiAwareness>"),
              std::string::npos)
        << program << ":\n"
        << manifest;
  }
}

}  // namespace
