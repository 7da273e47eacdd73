// The job file's reader on its own: the steps a job file makes, and the fault it names first,
// with its line and column, whatever kind of value stands where.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JobFile.h"
#include "UsageError.h"

namespace {

using faxbridge_cli::Job;
using faxbridge_cli::ParseJob;

// The steps as "key=value".
std::vector<std::string> Steps(const Job& job) {
  std::vector<std::string> steps;
  for (const auto& step : job) steps.push_back(std::string(step.field->key) + "=" + step.value);
  return steps;
}

std::string FaultOf(const std::string& text) {
  try {
    ParseJob(text, "job.json");
  } catch (const faxbridge_cli::UsageError& e) {
    return e.what();
  }
  return "(read)";
}

TEST(JobFile, MakesTheSettingsInTheTablesOrderThenEachRecipientsFieldsInTheRecordsOrder) {
  const Job job = ParseJob(
      R"({"recipients": [{"company": "B\u00e9", "fax_no": "1"}, {"mode": "BFT", "fax_no": "2"}],
          "cover_page_text": ["a", "b"], "high_resolution": true, "replace_unprintable": true})",
      "job.json");
  const std::vector<std::string> expected = {
      "attachment=", "cover_page=", "cover_page_text=a", "cover_page_text=b",
      "high_resolution=true", "show_send_screen=", "cover_page_only=",
      // The first recipient; its company in code page 1252.
      "fax_no=1", "time_to_send=", "date_to_send=", "attention=", "company=B\xE9",
      "subject=", "keywords=", "billing_code=", "mode=Fax", "fax_no=2",
      "time_to_send=", "date_to_send=", "attention=", "company=", "subject=", "keywords=",
      "billing_code=", "mode=BFT"};
  EXPECT_EQ(Steps(job), expected);
  faxbridge_cli::JobFileServerSettings settings;
  ParseJob(R"({"replace_unprintable": true, "max_tries": 3, "recipients": []})", "job.json", false,
           &settings);
  EXPECT_TRUE(settings.replaceUnprintable);
  EXPECT_EQ(settings.values.at("--max-tries"), "3");
  EXPECT_EQ(settings.places.at("--max-tries"), "job.json:1:44: max_tries");
}

TEST(JobFile, NamesTheFaultOfAValueOfTheWrongKindWhereverItStands) {
  struct Case {
    const char* text;
    const char* fault;
  };
  const Case cases[] = {
      {R"({"recipients": [{"fax_no": 5}]})",
       "job.json:1:28: recipients[0].fax_no: expected a string"},
      {R"({"recipients": [{"fax_no": ["5"]}]})",
       "job.json:1:28: recipients[0].fax_no: expected a string"},
      {R"({"recipients": [{"fax_no": "1", "mode": "telex"}]})",
       "job.json:1:41: recipients[0].mode: expected \"Fax\" or \"BFT\""},
      {R"({"recipients": [{"fax_no": "1", "mode": true}]})",
       "job.json:1:41: recipients[0].mode: expected \"Fax\" or \"BFT\""},
      {R"({"high_resolution": 1, "recipients": []})",
       "job.json:1:21: high_resolution: expected true or false"},
      {R"({"recipients": {"fax_no": "1"}})", "job.json:1:16: recipients: expected an array"},
      {R"({"recipients": null})", "job.json:1:16: recipients: expected an array"},
      {R"({"recipients": [{"fax_no": "1"}, "2"]})",
       "job.json:1:34: recipients[1]: expected an object"},
      {R"({"cover_page_text": [1], "recipients": []})",
       "job.json:1:22: cover_page_text[0]: expected a string"},
      {R"({"cover_page_text": "a", "recipients": []})",
       "job.json:1:21: cover_page_text: expected an array"},
      {R"({"max_tries": 2.5, "recipients": []})",
       "job.json:1:15: max_tries: expected a string or a whole number"},
      {R"(["recipients"])", "job.json:1:1: the job: expected an object"},
      {R"({"recipients": [{"fax_no": "1", "fax": {"x": [1, {"y": 2}]}}]})",
       "job.json:1:33: recipients[0].fax: unknown key"},
      // A key given twice is told before anything else the job holds wrong, even inside a
      // value of the wrong kind.
      {R"({"recipients": [{"fax_no": {"a": 1, "a": 2}}]})",
       "job.json:1:37: recipients[0].fax_no.a: a key given twice"},
      // A fault of the text, anywhere, before a fault of the job.
      {"{\"recipients\": [{\"fax\": \"1\"}],\n \"x\": }", "job.json:2:7: "},
      {R"({"recipients": [{"fax": "1"}, [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
       "job.json:1:93: nested deeper than 64 levels"},
      // Of two faults of the job, the first in the text.
      {R"({"recipients": [{"fax_no": 1}], "attention": "A"})",
       "job.json:1:28: recipients[0].fax_no: expected a string"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(FaultOf(c.text).starts_with(c.fault)) << c.text << "\n" << FaultOf(c.text);
}

}  // namespace
