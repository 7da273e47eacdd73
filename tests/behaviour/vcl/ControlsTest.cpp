// Controls on their own: alignment worked out in the core, fonts that follow the parent, the
// string grid's rows and current cell.
#include <gtest/gtest.h>

#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/Grids.h>
#include <vcl/StdCtrls.h>

namespace {

using vcl::TAlign;
using vcl::TRect;

// Exercises layout, font inheritance and grid selection on controls built directly in each test.
// The layout and font tests nest controls in a form through PanelIn, then change one of them and
// check how the others follow. The grid tests need no parent: each starts from a new TStringGrid
// and checks its current cell, selection or texts after every change. Expected TRect values are
// edges, whereas Bounds holds a position and a size.
struct Bounds {
  int left, top, width, height;
};

// The parent is also the owner, so it deletes the panel. The alignment is set last, when the panel
// already has the size from which its thickness is taken.
vcl::TPanel* PanelIn(vcl::TWinControl& parent, TAlign align, Bounds b) {
  auto* panel = new vcl::TPanel(&parent);
  panel->SetBounds(b.left, b.top, b.width, b.height);
  panel->SetParent(&parent);
  panel->SetAlign(align);
  return panel;
}

// The top panels take 30 + 20 = 50 rows and the bottom one starts at 200 - 25 = 175. Left and
// right share the height between, with inner edges at 40 and 300 - 60 = 240, and the client panel
// gets what remains.
TEST(Controls, AlignedControlsShareTheirParentSideBySide) {
  vcl::TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  // Both top panels start at 90, so the one created first comes out above.
  auto* upper = PanelIn(form, TAlign::alTop, {0, 90, 10, 30});
  auto* lower = PanelIn(form, TAlign::alTop, {0, 90, 10, 20});
  auto* bottom = PanelIn(form, TAlign::alBottom, {0, 0, 10, 25});
  auto* left = PanelIn(form, TAlign::alLeft, {0, 0, 40, 10});
  auto* right = PanelIn(form, TAlign::alRight, {0, 0, 60, 10});
  auto* client = PanelIn(form, TAlign::alClient, {5, 5, 5, 5});
  auto* fixed = PanelIn(form, TAlign::alNone, {7, 8, 9, 10});
  EXPECT_EQ(upper->BoundsRect(), (TRect{0, 0, 300, 30}));
  EXPECT_EQ(lower->BoundsRect(), (TRect{0, 30, 300, 50}));
  EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 175, 300, 200}));
  EXPECT_EQ(left->BoundsRect(), (TRect{0, 50, 40, 175}));
  EXPECT_EQ(right->BoundsRect(), (TRect{240, 50, 300, 175}));
  EXPECT_EQ(client->BoundsRect(), (TRect{40, 50, 240, 175}));
  EXPECT_EQ(fixed->BoundsRect(), (TRect{7, 8, 16, 18}));
  // A hidden panel gives up its space: everything below it moves up by 30.
  upper->SetVisible(false);
  EXPECT_EQ(lower->BoundsRect(), (TRect{0, 0, 300, 20}));
  EXPECT_EQ(client->BoundsRect(), (TRect{40, 20, 240, 175}));
  delete bottom;
  EXPECT_EQ(client->BoundsRect(), (TRect{40, 20, 240, 200}));
}

TEST(Controls, AControlOutlivingItsParentIsLeftWithout) {
  // Declared outside the block and without an owner, the button outlives the panel, whose
  // destructor has to clear the button's parent.
  vcl::TButton button(nullptr);
  {
    vcl::TPanel panel(nullptr);
    button.SetParent(&panel);
    EXPECT_EQ(panel.ControlCount(), 1);
  }
  EXPECT_EQ(button.Parent(), nullptr);
}

TEST(Controls, ControlsFollowTheirParentsFontUntilTheyHaveTheirOwn) {
  vcl::TForm form(nullptr);
  form.Font()->SetName("Arial");
  auto* panel = PanelIn(form, TAlign::alNone, {0, 0, 10, 10});
  auto* button = new vcl::TButton(&form);
  button->SetParent(panel);
  EXPECT_EQ(button->Font()->Name(), "Arial");
  auto* grid = new vcl::TStringGrid(&form);
  grid->SetParent(panel);
  // Changing the grid's own font cuts it off from its parent's.
  grid->Font()->SetStyle({vcl::TFontStyle::fsBold});
  EXPECT_FALSE(grid->ParentFont());
  form.Font()->SetSize(10);
  // 10 points at 96 pixels per inch are 10 * 96 / 72 = 13.3, rounded to 13; the minus sign marks a
  // character height. The button gets it from the form through the panel.
  EXPECT_EQ(button->Font()->Height(), -13);
  EXPECT_TRUE(button->ParentFont());
  EXPECT_EQ(grid->Font()->Height(), -11);
  // Following again takes over the parent's whole font, so the bold style goes too.
  grid->SetParentFont(true);
  EXPECT_EQ(*grid->Font(), *form.Font());
}

TEST(StringGrid, RowsThatRemainKeepTheirTextsAndTheCurrentRowStaysInside) {
  vcl::TStringGrid grid(nullptr);
  grid.SetRowCount(4);
  grid.SetCells(1, 2, "kept");
  grid.SetCells(1, 3, "dropped");
  grid.SetRow(3);
  // Rows 0 to 2 remain, so the current row is pulled back from 3 to 2.
  grid.SetRowCount(3);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.Cells(1, 2), "kept");
  // Row 3 returns empty: shrinking dropped its text and did not just hide it.
  grid.SetRowCount(4);
  EXPECT_EQ(grid.Cells(1, 3), "");
  EXPECT_THROW(grid.Cells(1, 4), vcl::EInvalidGridOperation);
  EXPECT_THROW(grid.SetRow(0), vcl::EInvalidGridOperation);  // a fixed row
}

TEST(StringGrid, FixedRowsStayFewerThanTheRows) {
  vcl::TStringGrid grid(nullptr);
  EXPECT_THROW(grid.SetFixedRows(grid.RowCount()), vcl::EInvalidGridOperation);
  grid.SetRowCount(1);  // takes the fixed row with it
  EXPECT_EQ(grid.FixedRows(), 0);
  EXPECT_EQ(grid.Row(), 0);
  grid.SetRowCount(2);
  grid.SetFixedRows(1);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_THROW(grid.SetRowCount(0), vcl::EInvalidGridOperation);
}

TEST(StringGrid, ChangingTheFixedCellsStartsAgainAtTheFirstCellAfterThem) {
  vcl::TStringGrid grid(nullptr);
  grid.FocusCell(3, 4);
  grid.SetFixedCols(0);
  EXPECT_EQ(grid.Selection(), (vcl::TGridRect{0, 1, 0, 1}));
  grid.FocusCell(2, 3);
  grid.SetFixedRows(1);  // unchanged: the current cell stays
  EXPECT_EQ(grid.Selection(), (vcl::TGridRect{2, 3, 2, 3}));
  grid.SetFixedRows(2);
  EXPECT_EQ(grid.Selection(), (vcl::TGridRect{0, 2, 0, 2}));
}

TEST(StringGrid, ARangeIsKeptOnlyWithRangeSelect) {
  vcl::TStringGrid grid(nullptr);
  // The corners come in reverse and are put in order; the current cell becomes the top left one,
  // column 1 and row 2.
  grid.SetSelection({3, 4, 1, 2});
  EXPECT_EQ(grid.Selection(), (vcl::TGridRect{1, 2, 3, 4}));
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.Col(), 1);
  grid.SetOptions(vcl::kDefaultGridOptions - vcl::TGridOptions{vcl::TGridOption::goRangeSelect});
  grid.SetSelection({1, 2, 3, 4});
  EXPECT_EQ(grid.Selection(), (vcl::TGridRect{1, 2, 1, 2}));
  // The far corner is checked even though only the first cell would be kept.
  EXPECT_THROW(grid.SetSelection({1, 1, 9, 2}), vcl::EInvalidGridOperation);
}

// The anchor moves and the current cell stays at column 3, row 4; the selection spans both,
// whichever comes first.
TEST(StringGrid, MovingTheAnchorStretchesTheRangeFromTheCurrentCell) {
  vcl::TStringGrid grid(nullptr);
  grid.FocusCell(3, 4);
  grid.MoveAnchor(1, 2);
  EXPECT_EQ(grid.Selection(), (vcl::TGridRect{1, 2, 3, 4}));
  EXPECT_EQ(grid.Col(), 3);
  EXPECT_EQ(grid.Row(), 4);
  EXPECT_EQ(grid.AnchorRow(), 2);
  EXPECT_THROW(grid.MoveAnchor(1, 0), vcl::EInvalidGridOperation);
  grid.SetOptions(vcl::kDefaultGridOptions - vcl::TGridOptions{vcl::TGridOption::goRangeSelect});
  // Without range selection the current cell goes along with the anchor.
  grid.MoveAnchor(2, 1);
  EXPECT_EQ(grid.Selection(), (vcl::TGridRect{2, 1, 2, 1}));
  EXPECT_EQ(grid.Row(), 1);
}

}  // namespace
