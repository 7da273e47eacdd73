// On Windows the default dialog service shows real modal boxes, which would stop an unattended
// run. Each suite therefore starts with the console service installed; tests of the real boxes
// install vcl::platform::DefaultDialogService() themselves.
#include <gtest/gtest.h>

#include <vcl/Dialogs.h>
#include <vcl/headless/Dialogs.h>

namespace {
class ConsoleDialogsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { vcl::SetDialogService(&console_); }
  void TearDown() override { vcl::SetDialogService(nullptr); }

 private:
  vcl::TConsoleDialogService console_;
};

[[maybe_unused]] ::testing::Environment* const kConsoleDialogs =
    ::testing::AddGlobalTestEnvironment(new ConsoleDialogsEnvironment);
}  // namespace
