// review's job file read back: a job whose every field has a value of its own comes out with each
// value under its own key and record, and the job file written comes out again as it went in.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandPeer.h"
#include "CommandRuns.h"

namespace {

using testing_support::Faxbridge;
using testing_support::TestFolder;

// The nine fields of record `r` (from 1), each a value no other field has.
std::vector<std::pair<std::string, std::string>> Record(int r) {
  const std::string n = std::to_string(r);
  return {{"fax_no", "555-0" + n + "-01"},
          {"time_to_send", "1" + n + ":2" + n},
          {"date_to_send", "0" + n + "/1" + n + "/27"},
          {"attention", "attention " + n},
          {"company", "company " + n},
          {"subject", "subject " + n},
          {"keywords", "keywords " + n},
          {"billing_code", "billing " + n},
          {"mode", r % 2 ? "BFT" : "Fax"}};
}

TEST(ReviewCommand, AJobOfDistinctValuesComesOutEachUnderItsOwnKeyAndAgainAsItWentIn) {
  TestFolder folder;
  std::string job =
      "{\"attachment\": \"figures.pdf\", \"cover_page\": \"cover.cvp\", \"cover_page_text\": "
      "[\"line one\", \"line two\"], \"high_resolution\": true, \"show_send_screen\": true, "
      "\"cover_page_only\": true, \"recipients\": [";
  for (int r = 1; r <= 3; ++r) {
    job += r > 1 ? ", {" : "{";
    bool first = true;
    for (const auto& [key, value] : Record(r)) {
      job += (first ? "\"" : ", \"") + key + "\": \"" + value + "\"";
      first = false;
    }
    job += "}";
  }
  job += "]}";
  const auto in = folder.Path() / "job.json";
  std::ofstream(in, std::ios::binary) << job;

  const auto once = Faxbridge({"review", "--job", in.string()}, folder.Path());
  ASSERT_EQ(once.status, 0) << once.err;
  for (const char* setting : {"\"attachment\": \"figures.pdf\"", "\"cover_page\": \"cover.cvp\"",
                              "\"line one\"", "\"line two\"", "\"high_resolution\": true",
                              "\"show_send_screen\": true", "\"cover_page_only\": true"})
    EXPECT_NE(once.out.find(setting), std::string::npos) << setting << "\n" << once.out;
  // Each record's values in its own place, the records in their order.
  std::size_t at = once.out.find("\"recipients\"");
  ASSERT_NE(at, std::string::npos) << once.out;
  for (int r = 1; r <= 3; ++r)
    for (const auto& [key, value] : Record(r)) {
      const std::string field = "\"" + key + "\": \"" + value + "\"";
      const std::size_t found = once.out.find(field, at);
      ASSERT_NE(found, std::string::npos) << field << "\n" << once.out;
      at = found;
    }

  const auto out = folder.Path() / "reviewed.json";
  std::ofstream(out, std::ios::binary) << once.out;
  const auto again = Faxbridge({"review", "--job", out.string()}, folder.Path());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, once.out);
}

}  // namespace
