// Clean-ups that run on every path and pass every failure to the caller.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/RunThenCleanUp.h>

namespace {

using vcl::RunThenCleanUp;

// What the caller of RunThenCleanUp saw.
struct Seen {
  // Stays empty if an exception reached the caller, since the assignment is then never made.
  std::optional<int> result;
  std::string caught;  // the message of the exception that reached the caller; empty: none
  // Names in the order in which the two callables ran; a second clean-up would show as another
  // entry.
  std::vector<std::string> steps;
};

// Runs one combination of failures and turns the outcome into data. The two messages differ so
// that the caller can tell which exception came through when both callables throw.
Seen RunCase(bool opThrows, bool cleanUpThrows) {
  Seen seen;
  try {
    seen.result = RunThenCleanUp(
        [&] {
          seen.steps.push_back("op");
          if (opThrows) throw std::runtime_error("op failed");
          // Any value would do, but it has to match the table of the test below.
          return 7;
        },
        [&] {
          seen.steps.push_back("clean-up");
          if (cleanUpThrows) throw std::runtime_error("clean-up failed");
        });
  } catch (const std::runtime_error& e) {
    seen.caught = e.what();
  }
  return seen;
}

TEST(RunThenCleanUp, CleansUpOnceOnEveryPathAndPassesTheFirstFailure) {
  struct Case {
    const char* name;
    bool opThrows;
    bool cleanUpThrows;
    std::optional<int> result;
    const char* caught;
  };
  // The four combinations of two flags. When only the clean-up throws, the finished result 7 is
  // lost and the caller gets the exception. When both throw, the operation's exception is passed
  // on and the clean-up's is dropped.
  const Case cases[] = {
      {"neither throws", false, false, 7, ""},
      {"the operation throws", true, false, std::nullopt, "op failed"},
      {"the clean-up throws", false, true, std::nullopt, "clean-up failed"},
      {"both throw: the operation's comes first", true, true, std::nullopt, "op failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen seen = RunCase(c.opThrows, c.cleanUpThrows);
    // Comparing the whole list checks three things at once: the operation ran, the clean-up ran
    // once, and it came second.
    EXPECT_EQ(seen.steps, (std::vector<std::string>{"op", "clean-up"}));
    EXPECT_EQ(seen.result, c.result);
    EXPECT_EQ(seen.caught, c.caught);
  }
}

// A unique_ptr cannot be copied, so this compiles only if the result is moved or built in place
// all the way out. The void operation checks that no result is needed at all.
TEST(RunThenCleanUp, PassesAMoveOnlyResultAndRunsAVoidOperation) {
  int cleanUps = 0;
  const std::unique_ptr<int> value =
      RunThenCleanUp([] { return std::make_unique<int>(3); }, [&] { ++cleanUps; });
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 3);
  int ran = 0;
  RunThenCleanUp([&] { ++ran; }, [&] { ++cleanUps; });
  EXPECT_EQ(ran, 1);
  // One clean-up from each of the two calls.
  EXPECT_EQ(cleanUps, 2);
}

TEST(RunThenCleanUp, AnyExceptionTypePasses) {
  bool cleanedUp = false;
  // An int is not derived from std::exception, so a catch clause for that class would miss it and
  // skip the clean-up.
  EXPECT_THROW(RunThenCleanUp([] { throw 42; }, [&] { cleanedUp = true; }), int);
  EXPECT_TRUE(cleanedUp);
}

}  // namespace
