// --kill-after's span, as send and alter both take it, and the server's ddhhmm made of it.
#include "KillAfter.h"

#include <string>

#include <delivery/Translation.h>
#include <gtest/gtest.h>

#include "UsageError.h"

namespace {

using faxbridge_cli::KillAfterMinutes;

// Units add up in whatever order they stand, and a count without a unit is minutes: "1D2h30M" is
// 1440 + 120 + 30 = 1590, written for the server as day 01, hour 02, minute 30.
TEST(KillAfter, TakesMinutesAloneOrCountsWithTheirUnitsInEitherCase) {
  const struct {
    const char* text;
    int minutes;
    const char* lastTime;  // LASTTIME, ddhhmm
  } cases[] = {
      {"1", 1, "000001"},        {"45", 45, "000045"},         {"90m", 90, "000130"},
      {"3h", 180, "000300"},     {"3H", 180, "000300"},        {"2d", 2880, "020000"},
      {"1d12h", 2160, "011200"}, {"1D2h30M", 1590, "010230"},  {"30m1d", 1470, "010030"},
      {"0d90m", 90, "000130"},   {"143999", 143999, "992359"}, {"99d23h59m", 143999, "992359"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KillAfterMinutes("--kill-after", c.text), c.minutes) << c.text;
    EXPECT_EQ(delivery::KillTimeParameter(KillAfterMinutes("--kill-after", c.text)), c.lastTime)
        << c.text;
  }
}

TEST(KillAfter, RefusesWhatIsNoSpanOrLiesOutsideTheKillTimeNamingThePlace) {
  // The largest span taken is 99d23h59m, 143999 minutes, as ddhhmm has two digits for the day;
  // 100d and 144000 are both one minute past it.
  for (const char* text : {"", "0", "0m", "0d0h", "100d", "144000", "99d24h", "3 h", " 3h", "3x",
                           "h", "1d12", "1.5h", "-5", "+5", "99999999999999999999m"}) {
    try {
      KillAfterMinutes("job.json: kill_after", text);
      ADD_FAILURE() << "taken: \"" << text << "\"";
    } catch (const faxbridge_cli::UsageError& e) {
      // rfind with position 0 can match only at the start, so the message has to begin with the
      // place and the text as given.
      EXPECT_EQ(std::string(e.what()).rfind(
                    std::string("job.json: kill_after: ") + text + " is not a time to give up", 0),
                0u)
          << e.what();
    }
  }
}

}  // namespace
