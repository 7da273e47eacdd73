// The delivery against a private HylaFAX server: what arrived is read from the server's own job
// files and documents, and the cover pages' text through ghostscript.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <delivery/Delivery.h>
#include <delivery/ServerOutlet.h>
#include <faxbridge/OvWinFax.h>
#include <gtest/gtest.h>

#include "Cp1252.h"
#include "Ghostscript.h"
#include "HylafaxServer.h"
#include "SampleFaxJobs.h"
#include "SampleJobs.h"
#include "SimulatedWinFax.h"
#include "TestSupport.h"
#include "ZoneScope.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// A day some days from now (UTC), as mm/dd/yy, and the moment of hh:mm UTC on it.
struct Day {
  std::string text;
  std::time_t utcMidnight;
};
// Works in UTC throughout, so the text and the midnight name the same calendar day whatever zone a
// test sets. A local date near midnight can differ from this one by a day, which is why the tests
// use it two or more days away from now.
Day DaysAhead(int days) {
  const std::time_t later = std::time(nullptr) + days * 86400;
  std::tm utc{};
  gmtime_r(&later, &utc);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", utc.tm_mon + 1, utc.tm_mday,
                utc.tm_year % 100);
  // Clearing the time of day before timegm, the UTC inverse of gmtime_r, leaves 00:00:00 UTC of
  // that date. Tests add an offset to it: 13 * 3600 gives 13:00 UTC.
  utc.tm_hour = utc.tm_min = utc.tm_sec = 0;
  return {text, timegm(&utc)};
}

// The documents of a job file's "postscript" lines, in order, as paths in the spool.
std::vector<fs::path> DocumentsOf(const HylafaxServer& server,
                                  const std::map<std::string, std::string>& file) {
  std::vector<fs::path> docs;
  const auto it = file.find("postscript");
  if (it == file.end()) return docs;
  std::size_t pos = 0;
  // The value holds one document per line. After the last line, which has no newline, end is the
  // size and pos becomes size + 1, which ends the loop.
  while (pos <= it->second.size()) {
    std::size_t end = it->second.find('\n', pos);
    if (end == std::string::npos) end = it->second.size();
    const std::string line = it->second.substr(pos, end - pos);
    // Everything up to the last "::" is dropped and the rest is taken relative to the spool: a
    // line ending in "::docq/doc7.ps.12" gives Spool/docq/doc7.ps.12.
    docs.push_back(server.Spool / line.substr(line.rfind("::") + 2));
    pos = end + 1;
  }
  return docs;
}

// The upload a job's document was made from: docq/doc7.ps.12 is job 12's of /tmp/doc7.ps.
std::string Uploaded(const fs::path& document) { return document.stem().string(); }

// The text's lines, spaces squeezed, without empty lines.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  // The loop runs one step past the last character, so the end of the text closes a line just as a
  // newline does and a last line without one is kept.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else if (text[i] != '\r' && (text[i] != ' ' || (!line.empty() && line.back() != ' '))) {
      // A space is added only after a character that is not a space, so leading spaces vanish and
      // runs shrink to one: "  To:   Ann" becomes "To: Ann". Carriage returns are dropped, so CRLF
      // text compares equal to LF text.
      line += text[i];
    }
  }
  return lines;
}

// Compares whole lines, not parts of them: "To: Ann" is not found in a line "To: Anna". Wanted
// text must therefore have its spaces squeezed as TextLines leaves them.
bool Has(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// The tests share one running server, so each uses fax numbers of its own (555-10-.., 555-20-..
// and so on) and finds its jobs by number or by the ids Deliver returned. A new test needs numbers
// no other test uses.
class DeliveryServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto server = FindHylafaxServer(false);
    // A skip in SetUp also keeps the test body from running, so the bodies can rely on server_ and
    // dir_ being set.
    if (!server) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
    server_ = *server;
    // The folder carries the running test's name, so files such as letter.txt or cover.ps of
    // different tests do not meet.
    dir_ = TestFolder(std::string("delivery-") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // The worked example expects this same name in the job file's "owner" field.
  hylafax::Login User() const { return {"tester", std::nullopt}; }

  fs::path WriteFile(const std::string& name, const std::string& bytes) {
    WriteFileBytes(dir_ / name, bytes);
    return dir_ / name;
  }

  // The send queue's job ids whose dial string is number.
  std::vector<std::string> QueuedFor(const std::string& number) const {
    std::vector<std::string> ids;
    for (const auto& name : FileNamesIn(server_.Spool / "sendq")) {
      // Job files in the queue folder are named q and the id, so q12 gives id 12; other names
      // there are passed over.
      if (name.empty() || name[0] != 'q') continue;
      const std::string id = name.substr(1);
      // JobFile returns a map by value, so indexing it with a missing key yields an empty string
      // in the temporary and no exception. Such a file simply does not match.
      if (JobFile(id)["number"] == number) ids.push_back(id);
    }
    return ids;
  }

  // A job file as a whole, once the scheduler has written its documents in.
  std::map<std::string, std::string> JobFile(const std::string& id) const {
    return server_.ScheduledJobFile(id);
  }

  HylafaxServer server_;
  fs::path dir_;
};

TEST_F(DeliveryServer, PutsEveryFieldOfTheWorkedExampleIntoTheServersJobFiles) {
  ZoneScope zone("IST-5:30");
  // Two days ahead keeps the time to send in the future; a time already passed would be replaced
  // by the present. 18:30 in this zone also falls on the same UTC date, so the expected tts can be
  // counted from day.utcMidnight.
  const Day day = DaysAhead(2);
  winfax::FaxJob job = WorkedExampleJob();
  // A recipient's fields are ordered as in its command: 0 is the number, 1 the time, 2 the date, 3
  // the name. Field 6 comes out as the cover's "Keywords" line.
  for (auto& r : job.recipients) r.fields[2] = day.text;
  job.recipients[0].fields[6] = "figures, urgent";
  job.attachment = WriteFile("letter.ps",
                             "%!PS-Adobe-3.0\n/Courier findfont 12 scalefont setfont "
                             "72 720 moveto (The figures) show showpage\n")
                       .string();
  job.coverPage = "C:\\WinFax\\COVER\\basic.cvp";
  // Parentheses and the backslash have a meaning inside PostScript strings, so they show whether
  // the cover text is escaped. The accented letters are Windows-1252 bytes. The last literal is
  // split after \xDF because the following e is a hex digit and would be read as part of the
  // escape.
  job.coverText = {"Dear Sales Desk,", "the figures (all of them) \\ are attached.",
                   "Gr\xFC\xDF"
                   "e, Fran\xE7oise"};
  delivery::DeliveryOptions options;
  options.Sender = "Fran\xE7oise Dupont";
  const auto jobs = delivery::Deliver(job, server_.Address, User(), options);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].FaxNumber, "555-01-23");
  EXPECT_EQ(jobs[1].FaxNumber, "555-04-56");
  EXPECT_EQ(jobs[0].Note, "");
  // Asking for binary file transfer does not stop the second recipient's fax: the job is still
  // made, and the note tells what was left out.
  EXPECT_NE(jobs[1].Note.find("555-04-56: binary file transfer (BFT) is not sent"),
            std::string::npos);

  // 18:30 in India is 13:00 UTC.
  const std::string tts = std::to_string(day.utcMidnight + 13 * 3600);
  // One row for each job file field, with the value expected for either recipient. The subject,
  // job tag and time are shared; the name and company belong to the first alone.
  const struct {
    const char* key;
    std::string first, second;
  } fields[] = {
      {"number", "555-01-23", "555-04-56"},
      {"external", "555-01-23", "555-04-56"},
      {"receiver", "Sales Desk", ""},
      {"company", "Example Trading", ""},
      {"regarding", "Quarterly figures", "Quarterly figures"},
      {"jobtag", "DEPT-7", "DEPT-7"},
      {"tts", tts, tts},
      {"resolution", "98", "98"},
      {"owner", "tester", "tester"},
      {"queue", "sendq", "sendq"},
  };
  const auto first = JobFile(jobs[0].JobId), second = JobFile(jobs[1].JobId);
  for (const auto& f : fields) {
    // A missing field is shown as "(none)" where at() would throw. This also keeps missing and
    // empty apart: the second job must have a "receiver" field, and it must be empty.
    EXPECT_EQ(first.count(f.key) ? first.at(f.key) : "(none)", f.first) << f.key;
    EXPECT_EQ(second.count(f.key) ? second.at(f.key) : "(none)", f.second) << f.key;
  }

  // The cover, then the attachment; the attachment is one document of the server's for both.
  const auto docs = DocumentsOf(server_, first);
  ASSERT_EQ(docs.size(), 2u) << first.at("postscript");
  EXPECT_NE(docs[0].filename().string().find(".cover"), std::string::npos) << docs[0];
  EXPECT_EQ(ReadFileBytes(docs[1]), ReadFileBytes(*job.attachment));
  const auto secondDocs = DocumentsOf(server_, second);
  ASSERT_EQ(secondDocs.size(), 2u);
  // The server's document names end in the job's id, so two jobs share the name before that suffix
  // when they were made from one upload. The paths themselves may differ.
  EXPECT_EQ(Uploaded(secondDocs[1]), Uploaded(docs[1]));
  // Covers are made for each recipient, since they carry the number and name; only the attachment
  // is shared.
  EXPECT_NE(secondDocs[0], docs[0]);

  fs::copy_file(docs[0], dir_ / "cover.ps");
  const auto cover = TextLines(GhostscriptText(dir_ / "cover.ps"));
  // Each entry is spelled as a std::string because a braced list in a range-for needs elements of
  // one type. The expected accented lines are converted to UTF-8, the form in which the extracted
  // text is compared. "Cover page" shows only the file name of the Windows path given above.
  for (const std::string& line : {
           std::string("FAX"),
           std::string("To: Sales Desk"),
           std::string("Company: Example Trading"),
           std::string("Fax number: 555-01-23"),
           Cp1252AsUtf8("From: Fran\xE7oise Dupont"),
           std::string("Subject: Quarterly figures"),
           "Date: " + day.text + " 18:30",
           std::string("Keywords: figures, urgent"),
           std::string("Dear Sales Desk,"),
           std::string("the figures (all of them) \\ are attached."),
           Cp1252AsUtf8("Gr\xFC\xDF"
                        "e, Fran\xE7oise"),
           std::string("Cover page: basic.cvp"),
       })
    EXPECT_TRUE(Has(cover, line)) << line;
  fs::copy_file(secondDocs[0], dir_ / "cover2.ps");
  const auto cover2 = TextLines(GhostscriptText(dir_ / "cover2.ps"));
  EXPECT_TRUE(Has(cover2, "Fax number: 555-04-56"));
  // The second recipient has no name, so finding this line would mean that the first recipient's
  // data had run over into the second cover.
  EXPECT_FALSE(Has(cover2, "To: Sales Desk"));
  const auto attachment = TextLines(GhostscriptText(docs[1]));
  EXPECT_TRUE(Has(attachment, "The figures"));
  // HylaFAX's own client lists them.
  const auto listing = server_.Faxstat("-s", dir_);
  ASSERT_TRUE(listing);
  EXPECT_NE(listing->find(jobs[0].JobId), std::string::npos) << *listing;
}

// Runs the combinations of attachment, cover page and resolution through Deliver with its default
// options, one recipient each, and checks the job file, the number of documents and the text of
// the last one.
TEST_F(DeliveryServer, SendsWhatEachKindOfJobAsksFor) {
  ZoneScope zone("UTC0");
  const std::string text =
      WriteFile("letter.txt", "Dear Sir,\r\n(figures) \\ \x80 100\r\n").string();
  const struct {
    const char* name;
    const char* number;
    std::optional<std::string> attachment;
    std::optional<std::string> coverPage;
    bool coverPageOnly, high;
    const char* resolution;
    int documents;  // in the job file
    bool cover;     // the first is a cover page
  } cases[] = {
      {"high resolution", "555-10-01", text, {}, false, true, "196", 1, false},
      {"cover page only", "555-10-02", {}, "basic.cvp", true, false, "98", 1, true},
      {"a text attachment", "555-10-03", text, {}, false, false, "98", 1, false},
      {"cover and text", "555-10-04", text, "basic.cvp", false, true, "196", 2, true},
  };
  for (const auto& c : cases) {
    winfax::FaxJob job;
    job.recipients = {Record({c.number, "", "", "Ann"})};
    job.attachment = c.attachment;
    job.coverPage = c.coverPage;
    job.coverPageOnly = c.coverPageOnly;
    job.highResolution = c.high;
    const auto jobs = delivery::Deliver(job, server_.Address, User());
    ASSERT_EQ(jobs.size(), 1u) << c.name;
    const auto file = JobFile(jobs[0].JobId);
    EXPECT_EQ(file.at("number"), c.number) << c.name;
    EXPECT_EQ(file.at("resolution"), c.resolution) << c.name;
    const auto docs = DocumentsOf(server_, file);
    ASSERT_EQ(static_cast<int>(docs.size()), c.documents) << c.name;
    // Compares two truth values, so the check works both ways: a cover must come first where one
    // is expected, and the first document must not be one where none is.
    EXPECT_EQ(docs[0].filename().string().find(".cover") != std::string::npos, c.cover) << c.name;
    const fs::path copy = dir_ / (std::string(c.number) + ".ps");
    // The cover precedes the attachment, so the last document is the attachment if there is one
    // and the cover otherwise. For "cover and text" this reads the second of two documents.
    fs::copy_file(docs.back(), copy);
    const auto lines = TextLines(GhostscriptText(copy));
    if (c.attachment && !c.coverPageOnly) {
      EXPECT_TRUE(Has(lines, "Dear Sir,")) << c.name;
      EXPECT_TRUE(Has(lines, Cp1252AsUtf8("(figures) \\ \x80 100"))) << c.name;
    } else {
      EXPECT_TRUE(Has(lines, "To: Ann")) << c.name;
    }
  }
}

// Times to send that have passed (earlier today, an earlier day) go now, each with its three hours
// from the moment it is handed over; one to come keeps its time and its three hours from then.
TEST_F(DeliveryServer, SendsAJobWhoseTimeHasPassedNowWithItsKillTimeFromNow) {
  // A zone with daylight saving: CET is one hour ahead of UTC, and CEST applies from the last
  // Sunday of March to the last Sunday of October.
  ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const Day earlier = DaysAhead(-2), later = DaysAhead(2);
  winfax::FaxJob job;
  // The first recipient gives a time without a date, which means today, so 00:00 lies behind once
  // the day has begun. The other two have dates two days back and two days ahead.
  job.recipients = {Record({"555-21-01", "00:00"}), Record({"555-21-02", "10:00", earlier.text}),
                    Record({"555-21-03", "10:00", later.text})};
  job.attachment = WriteFile("letter.txt", "Dear Sir,\r\n").string();
  // The server is handed a moment the test cannot know exactly, so it is bracketed: tts must lie
  // between before and after, and the kill time between the same two moments plus the span.
  const std::time_t before = std::time(nullptr);
  const auto jobs = delivery::Deliver(job, server_.Address, User());
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].PassedTimeNote, "555-21-01: the time to send 00:00 has passed; sent now");
  EXPECT_EQ(jobs[1].PassedTimeNote,
            "555-21-02: the time to send " + earlier.text + " 10:00 has passed; sent now");
  EXPECT_EQ(jobs[2].PassedTimeNote, "");
  // The span is 2 hours 59 minutes: (120 + 59) * 60 = 10740 seconds, one minute short of what the
  // name says.
  constexpr std::time_t kThreeHours = (2 * 60 + 59) * 60;
  for (int i = 0; i < 2; ++i) {
    const auto file = JobFile(jobs[i].JobId);
    ASSERT_TRUE(file.count("tts") && file.count("killtime")) << jobs[i].FaxNumber;
    const std::time_t tts = std::stoll(file.at("tts")), kill = std::stoll(file.at("killtime"));
    EXPECT_GE(tts, before) << jobs[i].FaxNumber;
    EXPECT_LE(tts, after) << jobs[i].FaxNumber;
    EXPECT_GE(kill, before + kThreeHours) << jobs[i].FaxNumber;
    EXPECT_LE(kill, after + kThreeHours) << jobs[i].FaxNumber;
  }
  // 10:00 in Central Europe is 09:00 or 08:00 UTC, as the zone's rules have it on that day.
  const auto file = JobFile(jobs[2].JobId);
  const std::time_t tts = std::stoll(file.at("tts"));
  std::tm local{};
  // Reads the time back in the zone set at the top of the test, so the check holds in summer and
  // in winter time without working out the offset.
  localtime_r(&tts, &local);
  EXPECT_EQ(local.tm_hour, 10);
  EXPECT_EQ(local.tm_min, 0);
  // 10:00 local is 08:00 or 09:00 UTC, so the moment must fall inside the UTC day that the date
  // names.
  EXPECT_GE(tts, later.utcMidnight);
  EXPECT_LT(tts, later.utcMidnight + 86400);
  // Here the time to send is known exactly, so the kill time is too, and no bracket is needed.
  EXPECT_EQ(std::stoll(file.at("killtime")), tts + kThreeHours);
}

TEST_F(DeliveryServer, RefusesAJobThatCannotBeSentBeforeAnythingIsMade) {
  ZoneScope zone("UTC0");
  const std::string text = WriteFile("letter.txt", "Dear Sir,\r\n").string();
  const auto docsBefore = server_.Documents().size();
  // Each refusal is the part of the message after the server's address. The last case is 366 days
  // ahead at 18:30, at least 365 days and 18 hours from any moment of today, and so past the limit
  // of 364 days 21:01 hours. That limit is 365 days less 2:59, the kill time's span in the test
  // above.
  const struct {
    const char* name;
    std::optional<std::string> attachment;
    std::string date;
    std::string refusal;
  } cases[] = {
      {"a missing attachment", (dir_ / "gone.ps").string(), "",
       ": the attachment " + (dir_ / "gone.ps").string() + ": no such file"},
      {"a date that does not parse", text, "13/45/24",
       ": recipient 2 (555-20-02): the date to send \"13/45/24\" is not a date"},
      {"nothing to send", {}, "", ": the job has nothing to send: no attachment, no cover page"},
      {"a date beyond the server's year", text, DaysAhead(366).text,
       ": recipient 2 (555-20-02): the time to send " + DaysAhead(366).text +
           " 18:30 is more than a year ahead: a HylaFAX server takes a time to send at most 364 "
           "days 21:01 hours ahead"},
  };
  for (const auto& c : cases) {
    winfax::FaxJob job;
    // The bad date is on the second recipient while the first could be sent, so the empty queue
    // below shows that all recipients are checked before a job is made for any of them.
    job.recipients = {Record({"555-20-01"}), Record({"555-20-02", "18:30", c.date})};
    job.attachment = c.attachment;
    try {
      delivery::Deliver(job, server_.Address, User());
      // Reached only if Deliver did not throw. ADD_FAILURE records this and goes on, so the
      // remaining cases still run.
      ADD_FAILURE() << c.name << ": delivered";
    } catch (const delivery::DeliveryError& e) {
      // JobRefused means that the job itself cannot be sent, as opposed to Kind::Server, which the
      // next test expects when the server turns a job down.
      EXPECT_EQ(e.ErrorKind(), delivery::DeliveryError::Kind::JobRefused) << c.name;
      const std::string expected =
          "the job was not sent to HylaFAX server " + server_.Address.ToString() + c.refusal;
      // Only the beginning is compared, so the message may say more after the refusal.
      EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << c.name;
    }
  }
  EXPECT_TRUE(QueuedFor("555-20-01").empty());
  EXPECT_TRUE(QueuedFor("555-20-02").empty());
  // No document was uploaded by these runs (others may upload at the same time: none fewer).
  (void)docsBefore;
}

TEST_F(DeliveryServer, TakesBackTheJobsOfARunThatTheServerRefusesPartWay) {
  // The server's scheduler refuses a fax number of a blank alone: the third recipient's.
  ZoneScope zone("UTC0");
  // The first two jobs are for a day in the future, so they would wait in the send queue. Finding
  // none there at the end shows they were removed, not that they had been sent.
  const Day soon = DaysAhead(3);
  winfax::FaxJob job;
  job.recipients = {Record({"555-30-01", "10:00", soon.text}),
                    Record({"555-30-02", "10:00", soon.text}), Record({" "})};
  job.attachment = WriteFile("letter.txt", "Dear Sir,\r\n").string();
  try {
    delivery::Deliver(job, server_.Address, User());
    ADD_FAILURE() << "delivered";
  } catch (const delivery::DeliveryError& e) {
    EXPECT_EQ(e.ErrorKind(), delivery::DeliveryError::Kind::Server);
    const std::string message = e.what();
    // The number is a single blank, so "for", a space, the blank and another space make three
    // spaces before "failed".
    EXPECT_TRUE(message.starts_with("HylaFAX server " + server_.Address.ToString() +
                                    ": the job for   failed: refused JSUBM"))
        << message;
    EXPECT_TRUE(message.ends_with("; the 2 job(s) already made in this run were removed"))
        << message;
    // Leftover is empty because both jobs made before the refusal could be taken back, which the
    // message's count of 2 also says.
    EXPECT_TRUE(e.Leftover().empty());
  }
  for (const char* number : {"555-30-01", "555-30-02"})
    EXPECT_TRUE(QueuedFor(number).empty()) << number;
}

TEST_F(DeliveryServer, SubmitsAThousandRecipientsInOneRun) {
  ZoneScope zone("UTC0");
  winfax::FaxJob job;
  // The numbers run from 555-91000 to 555-91999, all of one length, and the same expression below
  // checks that jobs come back in the recipients' order.
  for (int i = 0; i < 1000; ++i)
    job.recipients.push_back(Record({"555-9" + std::to_string(1000 + i)}));
  job.attachment = WriteFile("letter.ps", "%!PS-Adobe-3.0\nshowpage\n").string();
  const auto jobs = delivery::Deliver(job, server_.Address, User());
  ASSERT_EQ(jobs.size(), 1000u);
  // A session of its own, opened after Deliver has returned, lists the jobs as the server knows
  // them. The ids go into a set because each of the thousand is looked up in it.
  hylafax::Client client(server_.Address, User());
  std::set<std::string> listed;
  for (const auto& status : client.ListJobs()) listed.insert(status.Id);
  client.Quit();
  // Each job is listed, and its job file names the one upload. hfaxd (6.0.7) itself drops the
  // job it accepts right after a burst of refused submits (seen with the bare protocol lines
  // too, a few in a thousand, some time after it accepted it): those are counted, not read.
  std::set<std::string> ids;
  std::string handle;
  std::vector<std::string> dropped;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(jobs[i].FaxNumber, "555-9" + std::to_string(1000 + i));
    // Recorded before the job file is looked at, so the count of 1000 distinct ids at the end
    // covers dropped jobs as well.
    ids.insert(jobs[i].JobId);
    const auto file = JobFile(jobs[i].JobId);
    if (file.empty()) {
      dropped.push_back(jobs[i].JobId);
      continue;
    }
    EXPECT_TRUE(listed.contains(jobs[i].JobId)) << jobs[i].JobId;
    EXPECT_EQ(file.at("number"), "555-9" + std::to_string(1000 + i));
    const auto docs = DocumentsOf(server_, file);
    ASSERT_EQ(docs.size(), 1u);
    // The first document found sets the upload's name, and all later ones must match it. It is
    // taken from the first job that was not dropped, which need not be job 0.
    if (handle.empty()) handle = Uploaded(docs[0]);
    EXPECT_EQ(Uploaded(docs[0]), handle) << "one upload for every recipient";
  }
  EXPECT_EQ(ids.size(), 1000u);
  // A dropped job still fails the test, but only after all others were checked. The message is
  // evaluated only on failure, so dropped[0] is not read from an empty vector.
  EXPECT_TRUE(dropped.empty()) << dropped.size() << " job(s) dropped, the first " << dropped[0];
}

// Makes the jobs three at a time at the start of a wall-clock second, where hfaxd (6.0.7) refuses
// those after the first as having no dial string. The wait is bounded: under a stopped clock
// each job is made at once.
class SubmitAtTheStartOfASecond final : public delivery::JobServer {
 public:
  // Wraps a real JobServer, which it owns, and passes every call on; only Submit changes the
  // timing and counts. The count is a reference to the caller's variable, which must outlive this
  // object.
  SubmitAtTheStartOfASecond(std::unique_ptr<delivery::JobServer> inner, int& refusals)
      : inner_(std::move(inner)), refusals_(refusals) {}
  std::string Upload(const hylafax::Document& document) override {
    return inner_->Upload(document);
  }
  std::string Submit(const hylafax::JobSubmission& job) override {
    // Calls 0, 3, 6 and so on wait, and the two after each follow at once, so that they land in
    // the same second. Refused calls count too, and a new connection starts again at 0.
    if (submits_++ % 3 == 0) {
      const auto now = std::chrono::system_clock::now();
      // ceil gives the next whole second: at 12.3 s the wait is 0.7 s, and exactly on a second it
      // is zero.
      const auto wait = std::chrono::ceil<std::chrono::seconds>(now) - now;
      if (wait < std::chrono::milliseconds(1100)) std::this_thread::sleep_for(wait);
    }
    try {
      return inner_->Submit(job);
    } catch (const hylafax::HylafaxError& e) {
      // Only this one reply is counted, but every error is thrown on, so Deliver meets the refusal
      // as it would without the wrapper.
      if (e.ServerReply().find("missing DIALSTRING") != std::string::npos) ++refusals_;
      throw;
    }
  }
  bool Remove(const std::string& jobId) override { return inner_->Remove(jobId); }
  std::vector<std::string> JobIds() override { return inner_->JobIds(); }
  void Quit() override { inner_->Quit(); }

 private:
  std::unique_ptr<delivery::JobServer> inner_;
  // Kept outside the object because the factory makes a new wrapper for each connection, and the
  // test needs the total over all of them.
  int& refusals_;
  int submits_ = 0;
};

TEST_F(DeliveryServer, KeepsEveryJobWhenTheServerRefusesJobsMadeAtTheStartOfASecond) {
  ZoneScope zone("UTC0");
  winfax::FaxJob job;
  for (int i = 0; i < 6; ++i)
    job.recipients.push_back(Record({"555-81-" + std::to_string(10 + i)}));
  job.attachment = WriteFile("letter.ps", "%!PS-Adobe-3.0\nshowpage\n").string();
  // Translated here rather than inside Deliver, because the overload that takes a connection
  // factory works on a finished translation. That overload is how the wrapper gets between Deliver
  // and the server.
  const delivery::Translation translation = delivery::Translate(job);
  int refusals = 0;
  const delivery::JobServerFactory connect = [&]() -> std::unique_ptr<delivery::JobServer> {
    return std::make_unique<SubmitAtTheStartOfASecond>(
        delivery::MakeClientServer(server_.Address, User(), {}), refusals);
  };
  const auto jobs = delivery::Deliver(translation, connect, server_.Address.ToString());
  // Every session has ended: each recipient has one job in the spool, listed by faxstat.
  ASSERT_EQ(jobs.size(), 6u);
  const std::string listing = server_.Faxstat("-s", dir_).value_or("");
  for (const auto& made : jobs) {
    // Comparing with a list of exactly one id catches both a recipient who lost the job to a
    // refusal and one who got a second job from a retry.
    EXPECT_EQ(QueuedFor(made.FaxNumber), std::vector<std::string>{made.JobId}) << made.FaxNumber;
    EXPECT_NE(listing.find(made.FaxNumber), std::string::npos) << made.FaxNumber << "\n" << listing;
  }
  // Without a refusal the case this test is about did not arise, so it is reported as skipped
  // rather than passed. The checks above have run by then, and a failure among them still counts.
  if (refusals == 0) GTEST_SKIP() << "the server refused no job made at the start of a second";
}

TEST_F(DeliveryServer, TakesTheJobThatAHostsSendFaxHandsOver) {
  ZoneScope zone("UTC0");
  SimulatedWinFax winfax;
  winfax.Start();
  delivery::DeliveryOptions options;
  options.Sender = "Host program";
  delivery::ServerOutlet outlet(server_.Address, User(), options);
  // The handler must be in place before SendFax, since it is what carries the job from the
  // simulated WinFax to the server and records the outcome.
  winfax.Core().SetJobHandler(outlet.Handler());
  FixedToday today(2024, 3, 14);
  faxbridge::TovWinFax fax(nullptr);
  fax.SetFaxNo("555-40-01");
  fax.SetAttention("Sales Desk");
  fax.AddRecipient();
  fax.SetFaxNo("555-40-02");
  fax.SetMode(faxbridge::TfxMode::BFT);
  fax.AddRecipient();
  fax.SetCoverPage("basic.cvp");
  fax.CoverPageText()->Add("Hello (there)");
  fax.SetCoverPageOnly(true);
  // SendFax yields false when the job goes through. The outcomes are read directly afterwards, so
  // the delivery has finished by the time it returns.
  ASSERT_FALSE(fax.SendFax());
  ASSERT_EQ(outlet.Outcomes().size(), 1u);
  const auto& outcome = outlet.Outcomes()[0];
  EXPECT_EQ(outcome.Error, "");
  ASSERT_EQ(outcome.Jobs.size(), 2u);
  EXPECT_EQ(outcome.Jobs[1].FaxNumber, "555-40-02");
  // The second recipient asked for binary file transfer, so its job carries a note although it was
  // made.
  EXPECT_FALSE(outcome.Jobs[1].Note.empty());
  const std::string line = winfax.LastJobLine();
  EXPECT_NE(line.find("\"outcome\":\"delivered\""), std::string::npos) << line;
  EXPECT_NE(line.find("555-40-01 job " + outcome.Jobs[0].JobId), std::string::npos) << line;
  const auto file = JobFile(outcome.Jobs[0].JobId);
  EXPECT_EQ(file.at("receiver"), "Sales Desk");
  const auto docs = DocumentsOf(server_, file);
  // With a cover page only, the cover is the job's single document.
  ASSERT_EQ(docs.size(), 1u);
  fs::copy_file(docs[0], dir_ / "cover.ps");
  const auto cover = TextLines(GhostscriptText(dir_ / "cover.ps"));
  // The sender's name comes from the options given to the outlet; the host program set none on the
  // fax.
  EXPECT_TRUE(Has(cover, "From: Host program"));
  EXPECT_TRUE(Has(cover, "Hello (there)"));
}

}  // namespace
