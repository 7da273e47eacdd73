// Modal forms on the headless display with no modal handler: the console front end on a
// terminal, and the form shown once as text where nobody can answer. Each runs in a child
// process, so that its standard input and error are what the case needs.
#include <unistd.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>

#include "ChildProcess.h"
#include "SampleJobs.h"

namespace {

using testing_support::Child;

// The records left in the queue after the user reviewed three, one per line, and the count.
std::string ReviewThree() {
  faxbridge::TovWinFax fax(nullptr);
  testing_support::Queue(fax, {"555-1", "555-2", "555-3"});
  fax.ShowRecipientList();
  std::string out;
  for (int i = 0; i < fax.Recipients().Count(); ++i) out += fax.Recipients().Strings(i) + "\n";
  return out + std::to_string(fax.RecipientCount());
}

// A record as a line of the recipient list.
std::string Record(const char* faxNo) { return testing_support::Record(faxNo) + "\n"; }

const std::string kRedraw = "\x1b[H\x1b[2J";

struct KeysCase {
  const char* what;
  std::vector<std::string> keys;  // each but the last draws the form again; the last closes it
  std::string left;
};

std::ostream& operator<<(std::ostream& out, const KeysCase& c) { return out << c.what; }

class ConsoleForm : public testing::TestWithParam<KeysCase> {};

TEST_P(ConsoleForm, TheUserMovesDeletesAndCloses) {
  const KeysCase& c = GetParam();
  Child child = Child::OnTerminal(ReviewThree);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor("Esc: close the window", 1)) << child.Output();
  EXPECT_TRUE(std::regex_search(child.Output(), std::regex(">\\s+555-1\r?\n")));
  for (size_t i = 0; i < c.keys.size(); ++i) {
    child.Send(c.keys[i]);
    if (i + 1 < c.keys.size()) {
      ASSERT_TRUE(child.WaitFor(kRedraw, static_cast<int>(i) + 2)) << child.Output();
    }
  }
  EXPECT_EQ(child.Result(), c.left) << child.Output();
}

INSTANTIATE_TEST_SUITE_P(
    HeadlessDisplay, ConsoleForm,
    testing::Values(
        KeysCase{
            "down, delete, close", {"\x1b[B", "d", "c"}, Record("555-1") + Record("555-3") + "2"},
        KeysCase{"past the end, delete, Escape",
                 {"\x1b[B", "\x1b[B", "\x1b[B", "D", "\x1b"},
                 Record("555-1") + Record("555-2") + "2"},
        KeysCase{"delete all, the disabled key, close", {"d", "d", "d", "d", "c"}, "0"}),
    [](const testing::TestParamInfo<KeysCase>& p) { return "Case" + std::to_string(p.index); });

TEST(ConsoleForm, TheMarkFollowsTheCurrentRow) {
  Child child = Child::OnTerminal(ReviewThree);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor(kRedraw, 1));
  child.Send("\x1b[B");
  ASSERT_TRUE(child.WaitFor(kRedraw, 2));
  const std::string frame = child.Output().substr(child.Output().rfind(kRedraw));
  EXPECT_TRUE(std::regex_search(frame, std::regex(">\\s+555-2\r?\n"))) << frame;
  EXPECT_FALSE(std::regex_search(frame, std::regex(">\\s+555-1"))) << frame;
  child.Send("c");
  EXPECT_NE(child.Result(), "");
}

TEST(HeadlessDisplay, WithoutATerminalTheFormIsShownOnceAsTextAndCountsAsClosed) {
  Child child = Child::WithoutTerminal([] {
    faxbridge::TovWinFax fax(nullptr);
    testing_support::QueueWorkedExample(fax);
    fax.ShowRecipientList();
    return std::to_string(fax.RecipientCount());
  });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Result(), "2");
  EXPECT_EQ(child.Output(),
            "List of Recipients\n"
            "  Name        Company          Fax No\n"
            "> Sales Desk  Example Trading  555-01-23\n"
            "                               555-04-56\n"
            "[D]elete  [C]lose\n");
}

}  // namespace
