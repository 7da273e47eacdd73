// The console and recording dialog services, and the scope that installs one.
#include <cstdio>

#include <gtest/gtest.h>

#include <vcl/Dialogs.h>
#include <vcl/headless/Dialogs.h>

namespace {

using vcl::TMsgDlgBtn;
using vcl::TMsgDlgType;

// Reads back what the code under test wrote through the same FILE. The rewind goes back to the
// start, and C also requires a repositioning call between writing to a stream and reading from it.
std::string Written(std::FILE* f) {
  std::rewind(f);
  std::string out;
  // An int, because fgetc returns EOF outside the range of unsigned char; in a char a 0xFF byte
  // could pass for the end.
  int c = 0;
  while ((c = std::fgetc(f)) != EOF) out += static_cast<char>(c);
  return out;
}

TEST(ConsoleDialogs, OneLinePerBox) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  vcl::TConsoleDialogService console(f);
  EXPECT_EQ(
      console.MessageDlg("Fax Number not assigned.", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0),
      vcl::mrOk);
  EXPECT_EQ(console.MessageDlg("Nothing to fax - no recipients found.", TMsgDlgType::mtInformation,
                               {TMsgDlgBtn::mbYes}, 0),
            vcl::mrYes);
  // The buttons are listed No first, yet the box prints "[Yes, No]" and answers mrYes. Neither the
  // text nor the answer follows the order in which the caller lists the buttons.
  EXPECT_EQ(console.MessageDlg("Go?", TMsgDlgType::mtConfirmation,
                               {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}, 0),
            vcl::mrYes);
  console.ShowMessage("Unable to execute ReceiveFaxNow macro.");
  EXPECT_EQ(Written(f),
            "Error: Fax Number not assigned. [OK]\n"
            "Information: Nothing to fax - no recipients found. [Yes]\n"
            "Confirmation: Go? [Yes, No]\n"
            "Unable to execute ReceiveFaxNow macro. [OK]\n");
  std::fclose(f);
}

TEST(RecordingDialogs, RecordsAndAnswersWithTheChosenButton) {
  vcl::TRecordingDialogService recorder;
  // While the scope lives, the free functions vcl::MessageDlg and vcl::ShowMessage reach the
  // recorder, so the test calls them as application code would.
  vcl::TDialogServiceScope scope(recorder);
  recorder.SetAnswer(TMsgDlgBtn::mbNo);
  EXPECT_EQ(vcl::MessageDlg("Q", TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 3),
            vcl::mrNo);
  // A box without the chosen button answers with its first one.
  EXPECT_EQ(vcl::MessageDlg("E", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0), vcl::mrOk);
  vcl::ShowMessage("plain");
  const auto& e = recorder.Entries();
  // Boxes of both sorts go into one list in call order: entry 0 is the warning, 1 the error and 2
  // the plain message.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].kind, vcl::TRecordingDialogService::Kind::MessageDlg);
  EXPECT_EQ(e[0].type, TMsgDlgType::mtWarning);
  EXPECT_EQ(e[0].buttons, (vcl::TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
  EXPECT_EQ(e[0].helpContext, 3);
  EXPECT_EQ(e[2].kind, vcl::TRecordingDialogService::Kind::ShowMessage);
  EXPECT_EQ(e[2].text, "plain");
}

TEST(RecordingDialogs, ScopePutsBackThePreviousService) {
  // Both services are declared before the scopes that refer to them, so they are destroyed after
  // them.
  vcl::TRecordingDialogService outer, inner;
  vcl::TDialogServiceScope a(outer);
  {
    vcl::TDialogServiceScope b(inner);
    // Addresses are compared because the two services are otherwise alike. Leaving the inner block
    // ends b, which must bring back outer, the service in force when b began, and not some
    // default.
    EXPECT_EQ(&vcl::DialogService(), &inner);
  }
  EXPECT_EQ(&vcl::DialogService(), &outer);
}

}  // namespace
