// The real message boxes of the win32 back end, read and pressed through their controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <vcl/Dialogs.h>
#include <vcl/backend/Platform.h>

#include "BoxDriver.h"

namespace {

using testing_support::BoxAnswer;
using testing_support::BoxControl;
using testing_support::BoxDriver;
using testing_support::SeenBox;
using vcl::TMsgDlgBtn;
using vcl::TMsgDlgButtons;
using vcl::TMsgDlgType;
using Captions = std::vector<std::string>;

// Expected caption of boxes without a type title of their own: the mtCustom row and ShowMessage
// below.
constexpr const char* kProgramTitle = "faxbridge_win32_tests";

// The suite runs with the console service; these tests put the platform's default back.
class RealBoxes : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so the scope is entered before a test body runs and
  // left after it.
  vcl::TDialogServiceScope real_{vcl::platform::DefaultDialogService()};
};

// What MessageDlg returned, and the box as the driver saw it. The box stays default-constructed
// when none was seen.
struct Shown {
  int result = -1;
  SeenBox box;
};

// Shows one box through MessageDlg and answers it.
Shown ShowAndAnswer(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                    const BoxAnswer& answer) {
  // The driver has to exist before MessageDlg is called: the box is modal, so the call returns
  // only once something has closed it.
  BoxDriver driver({answer});
  Shown shown;
  shown.result = vcl::MessageDlg(text, type, buttons, 0);
  std::vector<SeenBox> boxes = driver.Finish();
  // ASSERT_EQ would not compile here, since it returns without a value. The check below therefore
  // keeps front() off an empty vector, and a caller then compares against an empty box.
  EXPECT_EQ(boxes.size(), 1u) << text;
  if (!boxes.empty()) shown.box = boxes.front();
  EXPECT_EQ(shown.box.problem, "") << text;
  return shown;
}

// Rectangles that only share an edge do not overlap: one ending at x = 10 and another starting at
// x = 10 give an empty intersection, for which IntersectRect returns 0.
bool Overlap(const RECT& a, const RECT& b) {
  RECT both{};
  return IntersectRect(&both, &a, &b) != 0;
}

// Shared edges count as inside. Both rectangles must be in the same coordinates.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Picks the first Static control that has text, so a Static with none is passed over. Window class
// names ignore case, hence lstrcmpiA. The pointer goes into box.controls and lasts only as long as
// the box; it is null when no control matches.
const BoxControl* TextControl(const SeenBox& box) {
  for (const BoxControl& c : box.controls)
    if (lstrcmpiA(c.className.c_str(), "Static") == 0 && !c.text.empty()) return &c;
  return nullptr;
}

TEST_F(RealBoxes, CaptionIconTextButtonsAndResultPerType) {
  struct Case {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    const char* text;
    // Written without the '&' that marks the access key, while the captions below keep it: "No"
    // presses "&No".
    const char* press;
    int result;
    const char* caption;
    LPCSTR icon;
    Captions captions;
  };
  // The confirmation row lists its buttons backwards and still expects Yes, No, Cancel, as the set
  // carries no order. Its text has a non-ASCII byte and a lone '&', and both must come back
  // unchanged.
  const Case cases[] = {
      {TMsgDlgType::mtError,
       {TMsgDlgBtn::mbOK},
       "Fax Number not assigned.",
       "OK",
       vcl::mrOk,
       "Error",
       IDI_ERROR,
       {"OK"}},
      {TMsgDlgType::mtInformation,
       {TMsgDlgBtn::mbYes},
       "Nothing to fax - no recipients found.",
       "Yes",
       vcl::mrYes,
       "Information",
       IDI_INFORMATION,
       {"&Yes"}},
      {TMsgDlgType::mtConfirmation,
       {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes},
       "Fax M\xFCller & Co now?",
       "No",
       vcl::mrNo,
       "Confirmation",
       IDI_QUESTION,
       {"&Yes", "&No", "Cancel"}},
      {TMsgDlgType::mtWarning,
       {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore},
       "The line is busy.",
       "Retry",
       vcl::mrRetry,
       "Warning",
       IDI_WARNING,
       {"&Abort", "&Retry", "&Ignore"}},
      {TMsgDlgType::mtCustom,
       {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel},
       "A box of its own.",
       "Cancel",
       vcl::mrCancel,
       kProgramTitle,
       nullptr,
       {"OK", "Cancel"}},
  };
  for (const Case& c : cases) {
    const Shown shown = ShowAndAnswer(c.text, c.type, c.buttons, BoxAnswer::Press(c.press));
    EXPECT_EQ(shown.result, c.result) << c.text;
    EXPECT_EQ(shown.box.caption, c.caption) << c.text;
    EXPECT_EQ(shown.box.Text(), c.text);
    EXPECT_EQ(shown.box.ButtonCaptions(), c.captions) << c.text;
    // LoadIconA with a null instance gives the shared handle of a system icon, so comparing
    // handles is enough. The mtCustom row expects no icon.
    EXPECT_EQ(shown.box.Icon(), c.icon ? LoadIconA(nullptr, c.icon) : nullptr) << c.text;
  }
}

TEST_F(RealBoxes, EveryButtonInOrderClosesWithItsModalResult) {
  const TMsgDlgButtons all = {TMsgDlgBtn::mbHelp,  TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbNoToAll,
                              TMsgDlgBtn::mbAll,   TMsgDlgBtn::mbIgnore,   TMsgDlgBtn::mbRetry,
                              TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbCancel,   TMsgDlgBtn::mbOK,
                              TMsgDlgBtn::mbNo,    TMsgDlgBtn::mbYes};
  // Kept in the order of the TMsgDlgBtn enumerators, because the loop below casts its index to a
  // button and uses the same index here. The set above names the buttons in reverse.
  const Captions captions = {"&Yes",    "&No",  "OK",         "Cancel",      "&Abort", "&Retry",
                             "&Ignore", "&All", "N&o to All", "Yes to A&ll", "&Help"};

  std::vector<BoxAnswer> answers;
  // The i-th answer goes to the i-th box, so each button is pressed in a box of its own.
  for (const std::string& caption : captions) answers.push_back(BoxAnswer::Press(caption));
  answers.back() = answers.back().Then(BoxAnswer::Escape());  // Help leaves the box open
  BoxDriver driver(answers);
  std::vector<int> results;
  for (size_t i = 0; i < captions.size(); ++i)
    results.push_back(vcl::MessageDlg("Which one?", TMsgDlgType::mtConfirmation, all, 0));
  const std::vector<SeenBox> boxes = driver.Finish();

  // Stops the test on a mismatch, since the loop indexes boxes by button.
  ASSERT_EQ(boxes.size(), captions.size());
  for (int i = 0; i < vcl::kMsgDlgBtnCount; ++i) {
    const auto button = static_cast<TMsgDlgBtn>(i);
    EXPECT_EQ(boxes[i].problem, "") << captions[i];
    EXPECT_EQ(boxes[i].ButtonCaptions(), captions);
    if (button == TMsgDlgBtn::mbHelp) {
      // Pressing Help is the first step and Escape the second; Escape then gives mrCancel because
      // the set contains Cancel.
      EXPECT_EQ(boxes[i].stepsTaken, 2);
      EXPECT_EQ(results[i], vcl::mrCancel);
    } else {
      EXPECT_EQ(results[i], vcl::ModalResultOf(button)) << captions[i];
    }
  }
}

TEST_F(RealBoxes, EscapeAndTheCloseBoxGiveTheCancelLikeResult) {
  struct Case {
    TMsgDlgButtons buttons;
    BoxAnswer answer;
    int result;
  };
  // Cancel wins when it is there, then No; a lone Yes or OK gives its own result, and Help beside
  // Yes does not count. Abort, Retry, Ignore gives mrCancel though it has no Cancel button. The
  // empty set behaves as OK.
  const Case cases[] = {
      {{TMsgDlgBtn::mbOK}, BoxAnswer::Escape(), vcl::mrOk},
      {{TMsgDlgBtn::mbYes}, BoxAnswer::Escape(), vcl::mrYes},
      {{TMsgDlgBtn::mbYes}, BoxAnswer::CloseBox(), vcl::mrYes},
      {{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, BoxAnswer::Escape(), vcl::mrNo},
      {{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
       BoxAnswer::CloseBox(),
       vcl::mrCancel},
      {{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbHelp}, BoxAnswer::Escape(), vcl::mrYes},
      {{TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore},
       BoxAnswer::Escape(),
       vcl::mrCancel},
      {{}, BoxAnswer::CloseBox(), vcl::mrOk},
  };
  for (const Case& c : cases) {
    const Shown shown = ShowAndAnswer("Leave?", TMsgDlgType::mtWarning, c.buttons, c.answer);
    EXPECT_EQ(shown.result, c.result) << "buttons " << c.buttons.Bits();
  }
}

TEST_F(RealBoxes, EmptyButtonSetShowsOK) {
  const Shown shown =
      ShowAndAnswer("Done.", TMsgDlgType::mtInformation, {}, BoxAnswer::Press("OK"));
  EXPECT_EQ(shown.result, vcl::mrOk);
  EXPECT_EQ(shown.box.ButtonCaptions(), Captions{"OK"});
}

TEST_F(RealBoxes, LayoutFitsTheTextAndIsCentred) {
  MONITORINFO monitor{};
  // GetMonitorInfoA needs the size filled in beforehand and fails without it.
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  const std::string longText =
      "Could not open DDE link to WinFax - please make sure program is running. This sentence goes "
      "on long enough to need more than one line at half the width of the "
      "screen, so the box has to wrap it and grow downwards rather than sideways.";
  // The one-line text must stay first, as its label height is the measure for the other two.
  const std::string texts[] = {"OK?", "One\nTwo\nThree", longText};

  LONG oneLine = 0;
  for (const std::string& text : texts) {
    const Shown shown = ShowAndAnswer(text, TMsgDlgType::mtConfirmation,
                                      {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYesToAll},
                                      BoxAnswer::Press("Yes"));
    const SeenBox& box = shown.box;
    const BoxControl* label = TextControl(box);
    ASSERT_NE(label, nullptr) << text;
    const auto buttons = box.Buttons();
    ASSERT_EQ(buttons.size(), 3u);

    EXPECT_TRUE(Inside(label->rect, box.client)) << text;
    for (const BoxControl& c : box.controls) {
      EXPECT_TRUE(Inside(c.rect, box.client)) << text << ": " << c.text;
      EXPECT_GT(c.rect.right - c.rect.left, 0) << text << ": " << c.text;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->rect.top, buttons[0]->rect.top) << "one row";
      EXPECT_FALSE(Overlap(buttons[i]->rect, label->rect)) << text;
      // Only controls that carry an icon are compared here; the label was checked above.
      for (const BoxControl& c : box.controls)
        EXPECT_FALSE(c.icon != nullptr && Overlap(buttons[i]->rect, c.rect)) << text;
      if (i > 0) {
        // Neighbours may touch but not overlap, which relies on Buttons() listing them from left
        // to right.
        EXPECT_LE(buttons[i - 1]->rect.right, buttons[i]->rect.left);
      }
    }
    EXPECT_LE(label->rect.right - label->rect.left, (work.right - work.left) / 2) << text;

    const LONG height = label->rect.bottom - label->rect.top;
    // Zero means not measured yet, so only the first text sets it. If that label is 13 high, the
    // others must reach at least 26.
    if (oneLine == 0) oneLine = height;
    if (text != texts[0]) {
      EXPECT_GE(height, 2 * oneLine) << text;
    }

    // Left margin minus right margin, 0 when centred. An odd remainder leaves 1: a box 301 wide in
    // a work area of 1024 has 723 to share, 361 and 362.
    const LONG dx = (box.window.left - work.left) - (work.right - box.window.right);
    const LONG dy = (box.window.top - work.top) - (work.bottom - box.window.bottom);
    EXPECT_LE(std::abs(dx), 1) << text;
    EXPECT_LE(std::abs(dy), 1) << text;
  }
}

TEST_F(RealBoxes, ShowMessageIsThePlainBoxOfThePlatform) {
  BoxDriver driver({BoxAnswer::Press("OK")});
  vcl::ShowMessage("Unable to execute ReceiveFaxNow macro.");
  const std::vector<SeenBox> boxes = driver.Finish();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].problem, "");
  // The title is the one an mtCustom box gets, not that of a message type.
  EXPECT_EQ(boxes[0].caption, kProgramTitle);
  EXPECT_EQ(boxes[0].Text(), "Unable to execute ReceiveFaxNow macro.");
  EXPECT_EQ(boxes[0].ButtonCaptions(), Captions{"OK"});
}

}  // namespace
