// The box driver never leaves a box open: one it was not told about, or cannot answer, is closed.
#include <gtest/gtest.h>

#include <vcl/Dialogs.h>
#include <vcl/backend/Platform.h>

#include "BoxDriver.h"

namespace {

using testing_support::BoxAnswer;
using testing_support::BoxDriver;

TEST(BoxDriver, ClosesBoxesItCannotAnswer) {
  vcl::TDialogServiceScope real(vcl::platform::DefaultDialogService());
  struct Case {
    std::vector<BoxAnswer> answers;
    const char* problem;
  };
  const Case cases[] = {
      {{}, "a box beyond the answers given"},
      {{BoxAnswer::Press("Maybe")}, "no button \"Maybe\""},
  };
  for (const Case& c : cases) {
    BoxDriver driver(c.answers);
    const int result = vcl::MessageDlg("Go on?", vcl::TMsgDlgType::mtConfirmation,
                                       {vcl::TMsgDlgBtn::mbYes, vcl::TMsgDlgBtn::mbNo}, 0);
    const auto boxes = driver.Finish();
    EXPECT_EQ(result, vcl::mrNo) << c.problem;
    ASSERT_EQ(boxes.size(), 1u) << c.problem;
    EXPECT_EQ(boxes[0].problem, c.problem);
    EXPECT_EQ(boxes[0].Text(), "Go on?");
  }
}

}  // namespace
