// The recipient list dialog: what it shows of each record, how deletions reach the queue, and
// its layout as the form file gives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <faxbridge/OvWinFax.h>
#include <faxbridge/ShowRecu.h>
#include <vcl/Forms.h>

#include "SampleJobs.h"
#include "TestSupport.h"

namespace {

using faxbridge::TfrmRecipients;
using faxbridge::TovWinFax;

using testing_support::Lines;

// The grid's rows below the title row, as "Name|Company|Fax No".
std::vector<std::string> Rows(const vcl::TStringGrid& grid) {
  // Row 0 holds the titles, so the rows are read from 1 on. A list with no records still yields
  // one line, "||", because the grid keeps a blank row.
  std::vector<std::string> rows;
  for (int r = 1; r < grid.RowCount(); ++r)
    rows.push_back(grid.Cells(0, r) + "|" + grid.Cells(1, r) + "|" + grid.Cells(2, r));
  return rows;
}

// A dialog as ShowRecipientList shows it, on the given records.
std::unique_ptr<TfrmRecipients> ShownDialog(const std::vector<std::string>& records) {
  // The dialog gets no owner, so the unique_ptr alone frees it.
  auto dialog = std::make_unique<TfrmRecipients>(nullptr);
  // The records go in before FormShow, which fills the grid from them.
  for (const std::string& r : records) dialog->Records->Add(r);
  // Called directly, so the grid is filled without a modal display and the test keeps control.
  dialog->FormShow(dialog.get());
  return dialog;
}

// One raw record and the three cells expected for it. The label is free text with blanks, which a
// test name may not contain, so the suite names its cases by index.
struct CellsCase {
  const char* what;
  std::string record;
  std::string name, company, faxNo;
};

// Lets a failure print the label instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const CellsCase& c) { return out << c.what; }

class RecordCells : public testing::TestWithParam<CellsCase> {};

// A quoted value runs to its closing quote, so "Smith, Sales" stays whole. The start of the name
// is found by counting commas, though: in "March 14, 2024" the third comma lies inside the date,
// the blank after it is passed over like an opening quote, and 2024 becomes the name.
TEST_P(RecordCells, ShowsTheNameCompanyAndFaxNoItFinds) {
  const CellsCase& c = GetParam();
  auto dialog = ShownDialog({c.record});
  EXPECT_EQ(Rows(*dialog->sgRecipients),
            std::vector<std::string>{c.name + "|" + c.company + "|" + c.faxNo});
}

// A 16-bit position would wrap at this length, 70000 becoming 4464, and cut the name short.
const std::string kLongName(70000, 'a');

// The expected cells follow from counting commas, including those inside quotes: FaxNo ends one
// character before the first comma, the name begins after the third, and the company comes next.
// For "555,01-23" the text before the first comma is 555, which loses its last character as if
// that were the closing quote and gives 55. The third comma is then the one before DateToSend, so
// 03/14/24 lands in the name and Smith in the company.
INSTANTIATE_TEST_SUITE_P(
    RecipientListDialog, RecordCells,
    testing::Values(
        CellsCase{"worked example 1",
                  R"(recipient("555-01-23","18:30","03/14/24","Sales Desk","Example Trading",)"
                  R"("Quarterly figures",,"DEPT-7","Fax"))",
                  "Sales Desk", "Example Trading", "555-01-23"},
        CellsCase{
            "worked example 2",
            R"(recipient("555-04-56","18:30","03/14/24",,,"Quarterly figures",,"DEPT-7","BFT"))",
            "", "", "555-04-56"},
        CellsCase{"only FaxNo", R"(recipient("555-07-89",,,,,,,,"Fax"))", "", "", "555-07-89"},
        CellsCase{"Attention without Company", R"(recipient("1",,,"Smith",,,,,"Fax"))", "Smith", "",
                  "1"},
        CellsCase{"Company without Attention", R"(recipient("1",,,,"Acme",,,,"Fax"))", "", "Acme",
                  "1"},
        CellsCase{
            "commas in fields 4 to 8",
            R"(recipient("1","18:30","03/14/24","Smith, Sales","Example, Ltd","a,b","k,w","b,c","Fax"))",
            "Smith, Sales", "Example, Ltd", "1"},
        CellsCase{"a comma in FaxNo",
                  R"(recipient("555,01-23","18:30","03/14/24","Smith","Acme",,,,"Fax"))",
                  "03/14/24", "Smith", "55"},
        CellsCase{"FaxNo's first comma as its first character",
                  R"(recipient(",5","18:30","03/14/24","Smith","Acme",,,,"Fax"))", "03/14/24",
                  "Smith", ""},
        CellsCase{"FaxNo's first comma as its second character",
                  R"(recipient("5,5","18:30","03/14/24","Smith","Acme",,,,"Fax"))", "03/14/24",
                  "Smith", ""},
        CellsCase{"a comma in TimeToSend",
                  R"(recipient("1","18,30","03/14/24","Smith","Acme",,,,"Fax"))", "03/14/24",
                  "Smith", "1"},
        CellsCase{"a comma inside DateToSend",
                  R"(recipient("1","18:30","March 14, 2024","Smith","Acme",,,,"Fax"))", "2024",
                  "Smith", "1"},
        CellsCase{"the third comma ends field 3 and every later value is empty",
                  R"(recipient("1",,"x,",,,,,,"Fax"))", ",,,,,,", "", "1"},
        CellsCase{"a record longer than 65,535 characters",
                  R"(recipient("1",,,")" + kLongName + R"(","Acme",,,,"Fax"))", kLongName, "Acme",
                  "1"}),
    [](const testing::TestParamInfo<CellsCase>& p) { return "Case" + std::to_string(p.index); });

TEST(RecipientListDialog, AnEmptyListShowsOneBlankRowAndNoDelete) {
  auto dialog = ShownDialog({});
  // A VCL grid needs more rows than fixed rows, so with one title row the count cannot drop below
  // 2, even with nothing to show.
  EXPECT_EQ(dialog->sgRecipients->RowCount(), 2);
  EXPECT_EQ(dialog->sgRecipients->FixedRows(), 1);
  EXPECT_EQ(Rows(*dialog->sgRecipients), std::vector<std::string>{"||"});
  EXPECT_FALSE(dialog->btnDelete->Enabled());
  EXPECT_EQ(dialog->sgRecipients->Cells(1, 0), "Company");
}

TEST(RecipientListDialog, DeleteRemovesOnlyTheCurrentRowsRecordWhateverTheRange) {
  auto dialog = ShownDialog(
      {R"(recipient("1",,,"Ann","Acme",,,,"Fax"))", R"(recipient("2",,,"Bob","Bolt",,,,"Fax"))",
       R"(recipient("3",,,,,,,,"Fax"))", R"(recipient("4",,,"Dan",,,,,"Fax"))"});
  vcl::TStringGrid& grid = *dialog->sgRecipients;
  grid.SetSelection({0, 2, 2, 4});  // rows 2 to 4; the current row is 2
  // Checks the setup: the range must really be in place before the click, or the test would not
  // show that the rest of it is spared.
  ASSERT_EQ(grid.Row(), 2);
  ASSERT_EQ(grid.Selection(), (vcl::TGridRect{0, 2, 2, 4}));
  dialog->btnDelete->Click();
  // The rows below move up; the record without a name or company shows blanks where Bob and
  // Bolt stood.
  EXPECT_EQ(Rows(grid), (std::vector<std::string>{"Ann|Acme|1", "||3", "Dan||4"}));
  // Row r shows the record at index r - 1. Deleting row 2 therefore removes index 1, and the third
  // record moves into that place.
  EXPECT_EQ(Lines(*dialog->Records)[1], R"(recipient("3",,,,,,,,"Fax"))");
  EXPECT_TRUE(dialog->btnDelete->Enabled());
}

struct FirstRowCase {
  const char* what;
  std::vector<std::string> records;
  std::string firstRow;  // "Name|Company|Fax No" after deleting the first record
};

std::ostream& operator<<(std::ostream& out, const FirstRowCase& c) { return out << c.what; }

class DeletingTheFirstRow : public testing::TestWithParam<FirstRowCase> {};

// Row 1 shows the next record's name and company, or blanks, never the deleted record's.
TEST_P(DeletingTheFirstRow, ShowsTheNextRecordsCellsOrBlanks) {
  auto dialog = ShownDialog(GetParam().records);
  vcl::TStringGrid& grid = *dialog->sgRecipients;
  // No row is selected by the test; it relies on a freshly shown dialog standing on the first
  // record.
  ASSERT_EQ(grid.Row(), 1);
  dialog->btnDelete->Click();
  EXPECT_EQ(Rows(grid).front(), GetParam().firstRow);
}

// The cases differ in which cells the next record fills. With a company only, Bolt overwrites Acme
// but Ann has to be blanked, which a refill that skips empty values would miss.
INSTANTIATE_TEST_SUITE_P(RecipientListDialog, DeletingTheFirstRow,
                         testing::Values(FirstRowCase{"the next record has a name and a company",
                                                      {R"(recipient("1",,,"Ann","Acme",,,,"Fax"))",
                                                       R"(recipient("2",,,"Bob","Bolt",,,,"Fax"))"},
                                                      "Bob|Bolt|2"},
                                         FirstRowCase{"the next record has neither",
                                                      {R"(recipient("1",,,"Ann","Acme",,,,"Fax"))",
                                                       R"(recipient("2",,,,,,,,"Fax"))"},
                                                      "||2"},
                                         FirstRowCase{"the next record has a company only",
                                                      {R"(recipient("1",,,"Ann","Acme",,,,"Fax"))",
                                                       R"(recipient("2",,,,"Bolt",,,,"Fax"))"},
                                                      "|Bolt|2"},
                                         FirstRowCase{"no next record",
                                                      {R"(recipient("1",,,"Ann","Acme",,,,"Fax"))"},
                                                      "||"}));

TEST(RecipientListDialog, TheCurrentRowStaysInsideAsTheListShrinks) {
  auto dialog = ShownDialog({R"(recipient("1",,,,,,,,"Fax"))", R"(recipient("2",,,,,,,,"Fax"))"});
  vcl::TStringGrid& grid = *dialog->sgRecipients;
  // The last row is the critical one: deleting it takes the grid from three rows to two, so a
  // current row of 2 would lie outside.
  grid.SetRow(2);
  dialog->btnDelete->Click();
  EXPECT_EQ(grid.Row(), 1);
  dialog->btnDelete->Click();
  EXPECT_EQ(grid.Row(), 1);
  // The row count is still 2 after the second deletion, as the last record's row stays as the
  // blank one.
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(Rows(grid), std::vector<std::string>{"||"});
  EXPECT_FALSE(dialog->btnDelete->Enabled());
  dialog->btnDelete->Click();  // a disabled button cannot be clicked
  EXPECT_EQ(dialog->Records->Count(), 0);
}

// How the modal display ends.
enum class Ending { CloseButton, CloseBox, HandlerReturns };

class DeletionsReachTheQueue : public testing::TestWithParam<Ending> {};

TEST_P(DeletionsReachTheQueue, HoweverTheDialogIsClosed) {
  TovWinFax fax(nullptr);
  testing_support::Queue(fax, {"555-1", "555-2", "555-3"});
  // A copy taken before the display, to compare with the queue both while the dialog is open and
  // after it has closed.
  const std::vector<std::string> queued = Lines(fax.Recipients());
  bool handled = false;
  // While this scope lives, a modal display runs the handler with the form instead of waiting for
  // a user. The captured variables are therefore used inside ShowRecipientList, further down.
  vcl::TModalHandlerScope handler([&](vcl::TForm& form) {
    handled = true;
    // A cast to a reference throws std::bad_cast if some other form is shown, so the test cannot
    // go on with the wrong one.
    auto& dialog = dynamic_cast<TfrmRecipients&>(form);
    // The global pointer is set for as long as the dialog is shown and is null again after the
    // call.
    EXPECT_EQ(faxbridge::frmRecipients, &dialog);
    EXPECT_EQ(Rows(*dialog.sgRecipients),
              (std::vector<std::string>{"||555-1", "||555-2", "||555-3"}));
    dialog.sgRecipients->SetRow(2);
    dialog.btnDelete->Click();
    EXPECT_EQ(Lines(fax.Recipients()), queued) << "the queue changes only once the dialog closed";
    // The way of closing must make no difference. Even the Close button's mrCancel result does not
    // undo the deletions.
    switch (GetParam()) {
      case Ending::CloseButton:
        dialog.btnClose->Click();
        EXPECT_EQ(dialog.ModalResult(), vcl::mrCancel);
        break;
      case Ending::CloseBox:
        dialog.Close();
        break;
      case Ending::HandlerReturns:
        break;
    }
  });
  fax.ShowRecipientList();
  // Without this check, a call that showed no dialog would skip the expectations inside the
  // handler unnoticed.
  EXPECT_TRUE(handled);
  EXPECT_EQ(Lines(fax.Recipients()), (std::vector<std::string>{queued[0], queued[2]}));
  // The count is checked apart from the list, as both have to follow the deletion.
  EXPECT_EQ(fax.RecipientCount(), 2);
  EXPECT_EQ(faxbridge::frmRecipients, nullptr);
}

INSTANTIATE_TEST_SUITE_P(RecipientListDialog, DeletionsReachTheQueue,
                         testing::Values(Ending::CloseButton, Ending::CloseBox,
                                         Ending::HandlerReturns));

TEST(RecipientListDialog, AnEmptyQueueIsShownToo) {
  TovWinFax fax(nullptr);
  int shown = 0;
  vcl::TModalHandlerScope handler([&](vcl::TForm& form) {
    ++shown;
    EXPECT_FALSE(dynamic_cast<TfrmRecipients&>(form).btnDelete->Enabled());
  });
  fax.ShowRecipientList();
  // An empty queue must still open the dialog, and open it once; returning early would leave the
  // count at 0.
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(fax.Recipients().Count(), 0);
  EXPECT_EQ(fax.RecipientCount(), 0);
}

TEST(RecipientListDialog, AFullQueueShowsWhole) {
  TovWinFax fax(nullptr);
  // Fills the queue to its limit with the numbers "0" to "65534", so record i carries the number i
  // and stands in grid row i + 1.
  for (int i = 0; i < TovWinFax::kMaxRecipients; ++i) {
    fax.SetFaxNo(std::to_string(i));
    fax.AddRecipient();
  }
  vcl::TModalHandlerScope handler([](vcl::TForm& form) {
    auto& dialog = dynamic_cast<TfrmRecipients&>(form);
    vcl::TStringGrid& grid = *dialog.sgRecipients;
    // With the title row the grid has 65536 rows, one more than 16 bits can count. The assertion
    // is fatal because the last row is read next.
    ASSERT_EQ(grid.RowCount(), TovWinFax::kMaxRecipients + 1);
    EXPECT_EQ(grid.Cells(2, TovWinFax::kMaxRecipients), "65534");
    grid.SetRow(TovWinFax::kMaxRecipients);
    dialog.btnDelete->Click();
  });
  fax.ShowRecipientList();
  EXPECT_EQ(fax.RecipientCount(), TovWinFax::kMaxRecipients - 1);
  // The last record, 65534, was deleted, so 65533 now ends the list.
  EXPECT_EQ(fax.Recipients().Strings(fax.Recipients().Count() - 1),
            R"(recipient("65533",,,,,,,,"Fax"))");
}

TEST(RecipientListDialog, AFailureWhileShownLeavesTheQueueAndFreesTheDialog) {
  TovWinFax fax(nullptr);
  testing_support::Queue(fax, {"555-1", "555-2"});
  vcl::TModalHandlerScope handler([](vcl::TForm& form) {
    // The deletion comes before the exception on purpose: it has changed the dialog's records, and
    // the queue must not receive them when the display fails.
    dynamic_cast<TfrmRecipients&>(form).btnDelete->Click();
    throw vcl::Exception("display lost");
  });
  EXPECT_THROW(fax.ShowRecipientList(), vcl::Exception);
  EXPECT_EQ(fax.Recipients().Count(), 2);
  // Both recipients are still counted, as the dialog's records are taken over only after a display
  // that ended normally.
  EXPECT_EQ(fax.RecipientCount(), 2);
  EXPECT_EQ(faxbridge::frmRecipients, nullptr);
}

// The layout, as the form file gives it.
struct Placement {
  const char* name;
  const char* parent;
  // Position and size in pixels, relative to the parent's client area and not to the form.
  int left, top, width, height;
  vcl::TAlign align;
  // Counted separately within each parent, which is why several controls have 0.
  int tabOrder;
};

TEST(RecipientListDialog, ItsLayoutIsTheFormFiles) {
  // Constructing the dialog is enough; its layout is in place before it is shown.
  TfrmRecipients dialog(nullptr);
  EXPECT_EQ(dialog.Name(), "frmRecipients");
  EXPECT_EQ(dialog.Caption(), "List of Recipients");
  EXPECT_EQ(dialog.ClientWidth(), 449);
  EXPECT_EQ(dialog.ClientHeight(), 273);
  EXPECT_EQ(dialog.BorderStyle(), vcl::TFormBorderStyle::bsDialog);
  EXPECT_EQ(dialog.BorderIcons(), vcl::TBorderIcons{vcl::TBorderIcon::biSystemMenu});
  EXPECT_EQ(dialog.Position(), vcl::TPosition::poScreenCenter);
  EXPECT_EQ(dialog.Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(dialog.Font()->Height(), -11);
  // The size follows from the height: 11 pixels at 96 dots per inch are 11 * 72 / 96 = 8.25
  // points, rounded to 8.
  EXPECT_EQ(dialog.Font()->Size(), 8);
  EXPECT_EQ(dialog.Font()->Color(), vcl::clWindowText);
  EXPECT_EQ(dialog.Font()->Style(), vcl::TFontStyles{});

  using A = vcl::TAlign;
  // The aligned sizes follow from one another. Panel1 fills the 449 by 273 client area, and its
  // bevel of one pixel leaves 447 by 271. Panel3 takes 33 at the bottom, so it starts at 272 - 33
  // = 239, and Panel2 gets the remaining 238. Panel2's own bevel leaves 445 for the grid's width.
  const Placement placements[] = {
      {"Panel1", "frmRecipients", 0, 0, 449, 273, A::alClient, 0},
      {"Panel2", "Panel1", 1, 1, 447, 238, A::alClient, 0},
      {"sgRecipients", "Panel2", 1, 1, 445, 197, A::alTop, 0},
      {"Panel3", "Panel1", 1, 239, 447, 33, A::alBottom, 1},
      {"btnDelete", "Panel3", 8, 8, 75, 21, A::alNone, 0},
      {"btnClose", "Panel3", 344, 8, 75, 21, A::alNone, 1},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    auto* control = dynamic_cast<vcl::TWinControl*>(dialog.FindComponent(p.name));
    // A missing component and one that is not a windowed control both end up as null here, and the
    // lines below dereference the pointer.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Parent()->Name(), p.parent);
    // The rectangle holds right and bottom edges, so width and height are added to the position.
    EXPECT_EQ(control->BoundsRect(),
              (vcl::TRect{p.left, p.top, p.left + p.width, p.top + p.height}));
    EXPECT_EQ(control->Align(), p.align);
    EXPECT_EQ(control->TabOrder(), p.tabOrder);
  }
  EXPECT_EQ(dialog.Panel1->BevelOuter(), vcl::TPanelBevel::bvLowered);
  for (vcl::TPanel* panel : {dialog.Panel1, dialog.Panel2, dialog.Panel3}) {
    EXPECT_EQ(panel->Caption(), "");
    EXPECT_EQ(panel->BevelInner(), vcl::TPanelBevel::bvNone);
  }
  EXPECT_EQ(dialog.Panel2->BevelOuter(), vcl::TPanelBevel::bvRaised);
  EXPECT_EQ(dialog.Panel3->BevelOuter(), vcl::TPanelBevel::bvRaised);

  struct ButtonCase {
    vcl::TButton* button;
    const char* caption;
    char key;
    const char* handler;
  };
  for (const ButtonCase& b : {ButtonCase{dialog.btnDelete, "&Delete", 'D', "btnDeleteClick"},
                              ButtonCase{dialog.btnClose, "&Close", 'C', "btnCloseClick"}}) {
    SCOPED_TRACE(b.caption);
    EXPECT_EQ(b.button->Caption(), b.caption);
    // The ampersand in the caption marks the letter after it as the access key, reported here as a
    // capital.
    EXPECT_EQ(vcl::AccessKey(b.button->Caption()), b.key);
    // Neither button is the default or the cancel one, so Enter and Esc are not tied to a button
    // by these properties.
    EXPECT_FALSE(b.button->Default());
    EXPECT_FALSE(b.button->Cancel());
    EXPECT_EQ(b.button->Font()->Name(), "MS Sans Serif");
    EXPECT_FALSE(b.button->Font()->Style().Contains(vcl::TFontStyle::fsBold));
    // The event must be assigned before its code entry is read for the handler's name.
    ASSERT_TRUE(b.button->OnClick());
    EXPECT_STREQ(b.button->OnClick().Method.Code->Name, b.handler);
  }
  // Pointers to the dialog's own events, so that the three can share one loop without being
  // copied.
  const std::pair<const vcl::TNotifyEvent*, const char*> events[] = {
      {&dialog.OnCreate(), "FormCreate"},
      {&dialog.OnShow(), "FormShow"},
      {&dialog.OnDestroy(), "FormDestroy"}};
  for (const auto& [event, handler] : events) {
    ASSERT_TRUE(*event) << handler;
    EXPECT_STREQ(event->Method.Code->Name, handler);
  }
}

TEST(RecipientListDialog, ItsGridIsTheFormFiles) {
  TfrmRecipients dialog(nullptr);
  const vcl::TStringGrid& grid = *dialog.sgRecipients;
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(grid.FixedCols(), 0);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ((std::vector<int>{grid.ColWidths(0), grid.ColWidths(1), grid.ColWidths(2)}),
            (std::vector<int>{133, 203, 103}));
  EXPECT_EQ(grid.DefaultRowHeight(), 18);
  EXPECT_EQ(grid.ScrollBars(), vcl::TScrollStyle::ssVertical);
  using O = vcl::TGridOption;
  // The set is compared whole. goEditing is not in it, so the user cannot type into cells, while
  // goRangeSelect permits a selection over several rows, of which Delete takes only the current
  // one.
  EXPECT_EQ(grid.Options(), (vcl::TGridOptions{O::goFixedVertLine, O::goFixedHorzLine,
                                               O::goRangeSelect, O::goDrawFocusSelected}));
  // The bold style is the grid's own. With ParentFont on, the grid would take over the form's
  // plain font.
  EXPECT_FALSE(grid.ParentFont());
  EXPECT_EQ(grid.Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(grid.Font()->Height(), -11);
  EXPECT_EQ(grid.Font()->Style(), vcl::TFontStyles{vcl::TFontStyle::fsBold});
  // The titles are there from creation on.
  EXPECT_EQ(grid.Cells(0, 0) + "|" + grid.Cells(1, 0) + "|" + grid.Cells(2, 0),
            "Name|Company|Fax No");
  // With no fixed column the current cell starts at the first one.
  EXPECT_EQ(grid.Selection(), (vcl::TGridRect{0, 1, 0, 1}));
}

TEST(RecipientListDialog, AlignedPanelsFollowTheClientArea) {
  TfrmRecipients dialog(nullptr);
  dialog.SetClientHeight(300);
  dialog.SetClientWidth(500);
  // Inside Panel1's bevel the area now ends at 499 across and 299 down. Panel3 keeps its height of
  // 33 and so starts at 299 - 33 = 266, which is also where Panel2 ends.
  EXPECT_EQ(dialog.Panel3->BoundsRect(), (vcl::TRect{1, 266, 499, 299}));
  EXPECT_EQ(dialog.Panel2->BoundsRect(), (vcl::TRect{1, 1, 499, 266}));
  // Aligned to the top, the grid follows the width but keeps its height of 197, so it ends at 1 +
  // 197 = 198 however tall the dialog becomes.
  EXPECT_EQ(dialog.sgRecipients->BoundsRect(), (vcl::TRect{1, 1, 497, 198}));
  // Without alignment the button stays where it was, 75 by 21 at 344,8, and does not move with the
  // right edge.
  EXPECT_EQ(dialog.btnClose->BoundsRect(), (vcl::TRect{344, 8, 419, 29}));
}

}  // namespace
