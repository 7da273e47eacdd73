// The system's file-open dialog behind the CoverPage and Attachment editors, used through its
// window as a developer would: type a name and confirm it, or cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>
#include <vcl/Dialogs.h>

#include "BoxDriver.h"

namespace {

using testing_support::BoxAnswer;
using testing_support::BoxDriver;
using testing_support::SeenBox;
using Items = std::vector<std::string>;

// The common dialog's controls: the file-type combo box (cmb1), the file name box (cmb13).
constexpr int kFileTypeBox = 0x470;
constexpr int kFileNameBox = 0x47c;

const testing_support::BoxControl* Control(const SeenBox& box, int id) {
  for (const auto& c : box.controls)
    if (c.id == id) return &c;
  return nullptr;
}

// A folder with capitals in its name holding COVER.CVP, made for the test. The dialog, with its
// default options, makes the folder of the chosen file the current one; the test puts it back.
class FileOpenDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
    cwd_ = cwd;
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    folder_ = std::string(temp) + "Faxes " + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    cover_ = folder_ + "\\COVER.CVP";
    HANDLE file = CreateFileA(cover_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  void TearDown() override {
    SetCurrentDirectoryA(cwd_.c_str());
    DeleteFileA(cover_.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  std::string cwd_;
  std::string folder_;
  std::string cover_;
};

TEST_F(FileOpenDialog, ConfirmingATypedNameStoresItInLowerCaseCancellingKeepsTheValue) {
  struct Case {
    const char* property;
    bool confirm;
    Items fileTypes;
  };
  const Case cases[] = {
      {"CoverPage", true, {"CoverPages (*.CVP)", "All Files (*.*)"}},
      {"Attachment", true, {"All Files (*.*)"}},
      {"CoverPage", false, {"CoverPages (*.CVP)", "All Files (*.*)"}},
      {"Attachment", false, {"All Files (*.*)"}},
  };
  vcl::TDesignerRegistry registry;
  vcl::TDesignerRegistryScope session(registry);
  faxbridge::Register();
  for (const Case& c : cases) {
    faxbridge::TovWinFax fax(nullptr);
    const auto editor =
        vcl::CreatePropertyEditor(fax, *vcl::GetPropInfo(fax.ClassInfo(), c.property));
    editor->SetValue("Typed\\By Hand.TXT");

    const BoxAnswer answer = c.confirm ? BoxAnswer::Type(cover_).Then(BoxAnswer::Press("Open"))
                                       : BoxAnswer::Type(cover_).Then(BoxAnswer::Press("Cancel"));
    BoxDriver driver({answer});
    editor->Edit();
    const std::vector<SeenBox> boxes = driver.Finish();

    ASSERT_EQ(boxes.size(), 1u) << c.property;
    EXPECT_EQ(boxes[0].problem, "") << c.property;
    EXPECT_EQ(boxes[0].stepsTaken, 2) << c.property;
    EXPECT_EQ(boxes[0].caption, "Open") << "the system's own title";
    const auto* fileTypes = Control(boxes[0], kFileTypeBox);
    ASSERT_NE(fileTypes, nullptr) << "no file-type box";
    EXPECT_EQ(fileTypes->items, c.fileTypes) << c.property;
    EXPECT_EQ(fileTypes->selected, 0) << "the first filter, the system's choice";
    const auto* fileName = Control(boxes[0], kFileNameBox);
    ASSERT_NE(fileName, nullptr) << "no file name box";
    EXPECT_EQ(fileName->text, "") << "the property's value is not shown";
    EXPECT_EQ(editor->GetValue(), c.confirm ? vcl::LowerCase(cover_) : "Typed\\By Hand.TXT")
        << c.property;
  }
}

TEST_F(FileOpenDialog, ExecuteShowsFileNameReturnsTheConfirmedPathAndFalseOnEscape) {
  vcl::TOpenDialog dialog(nullptr);
  dialog.SetFilter("CoverPages (*.CVP)|*.CVP");
  BoxDriver driver({BoxAnswer::Type(cover_).Then(BoxAnswer::Press("Open")), BoxAnswer::Escape()});
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), cover_);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), cover_);
  const std::vector<SeenBox> boxes = driver.Finish();
  ASSERT_EQ(boxes.size(), 2u);
  for (const SeenBox& box : boxes) EXPECT_EQ(box.problem, "");
  const auto* shownName = Control(boxes[1], kFileNameBox);
  ASSERT_NE(shownName, nullptr);
  // The system opens the folder of the initial name and shows the name alone.
  EXPECT_EQ(shownName->text, "COVER.CVP");
}

}  // namespace
