/*
 * Checks how a sender's local date and time become the UTC time a HylaFAX server is given, and how
 * a WinFax job becomes one HylaFAX job per recipient. The first tests call SendTimeUtc and
 * ScheduleSend directly; the later ones reach the same rules through Translate, together with the
 * cover page, the attachment and the refusals. A fixed "now" based on kNow is passed to each call
 * and a ZoneScope is held around it, so the results depend on neither the machine's clock nor its
 * zone. Refusals are expected as exceptions, so each of those tests records a failure when the
 * call returns normally.
 */
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <delivery/SendTime.h>
#include <delivery/Translation.h>
#include <gtest/gtest.h>

#include "Ghostscript.h"
#include "SampleFaxJobs.h"
#include "ZoneScope.h"

namespace hylafax {
// Has to stand in Parameter's own namespace: comparing two vectors looks the element's operator up
// by its argument types and would not find one in the unnamed namespace below.
bool operator==(const Parameter& a, const Parameter& b) {
  return a.Name == b.Name && a.Value == b.Value;
}
}  // namespace hylafax

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using delivery::TranslationError;
using Parameters = std::vector<hylafax::Parameter>;

// Text for failure messages, in list order, such as "VRES=98 LASTTIME=000259 ", so that a missing
// or misplaced parameter can be seen.
std::string Shown(const Parameters& parameters) {
  std::string out;
  for (const auto& p : parameters) out += p.Name + "=" + p.Value + " ";
  return out;
}

// 2024-03-14 12:00 UTC.
constexpr std::time_t kNow = 1710417600;

// Writes the file anew at each call, so a test can use the path without relying on another test
// having run first.
fs::path PlainTextFile() {
  const fs::path dir = TestFolder("translation");
  WriteFileBytes(dir / "letter.txt", "Dear Sir,\r\nthe figures.\r\n");
  return dir / "letter.txt";
}

TEST(SendTimes, AreTheSendersLocalTimeInUtc) {
  // POSIX zone rules count hours west of UTC as positive: EST5EDT is five hours behind, CET-1CEST
  // one hour ahead. The M parts give the month, week and weekday of the clock changes, with week 5
  // meaning the last. Written out like this, the rules need no zone database.
  const char* eastern = "EST5EDT,M3.2.0,M11.1.0";
  const char* central = "CET-1CEST,M3.5.0,M10.5.0/3";
  const char* india = "IST-5:30";
  // Southern hemisphere: daylight saving time runs from September to April, so 1 July is standard
  // time, 12 hours ahead. 09:15 that day is 21:15 UTC on 30 June.
  const char* zealand = "NZST-12NZDT,M9.5.0,M4.1.0/3";
  const struct {
    const char* zone;
    const char* time;
    const char* date;
    // Year, month, day, hour and minute as twelve digits. No value means "send now", which is a
    // valid answer; a value that does not parse throws instead.
    std::optional<std::string> utc;
  } cases[] = {
      {"UTC0", "18:30", "03/14/24", "202403141830"},
      {eastern, "18:30", "03/14/24", "202403142230"},    // daylight saving time
      {eastern, "18:30", "01/15/2024", "202401152330"},  // standard time
      {eastern, "23:59", "12/31/24", "202501010459"},    // into the next year
      {central, "00:30", "12-31-2024", "202412302330"},  // back into the day before
      {central, "12:00", "7.4.2024", "202407041000"},
      {india, "06:00", "03.14.24", "202403140030"},
      {zealand, "09:15", "07-01-24", "202406302115"},
      {"UTC0", "0:05", "2/29/2024", "202402290005"},  // a leap day, a one-digit hour
      {"UTC0", "18:30", "03/14/1999", "199903141830"},
      {eastern, "18:30", "", "202403142230"},  // no date: today, at kNow
      {"UTC0", "", "03/14/24", std::nullopt},  // no time: now
      {"UTC0", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    // Must exist before the conversion: SendTimeUtc takes no zone argument, yet its result has to
    // follow this one.
    ZoneScope zone(c.zone);
    // kNow supplies the day when the date is empty. In the eastern zone it is 08:00 on 14 March,
    // so 18:30 alone means that day, and four hours of daylight saving offset make it 22:30 UTC.
    EXPECT_EQ(delivery::SendTimeUtc(c.time, c.date, kNow), c.utc)
        << c.zone << " " << c.time << " " << c.date;
  }
}

TEST(SendTimes, ThatDoNotParseAreRefusedNamingTheValue) {
  ZoneScope zone("UTC0");
  // The rows fix the accepted form from outside: month first, one or two digits for month and day,
  // a year of two or four digits, the same separator twice, a day that exists in that month and
  // year, and no blanks around. A time needs two digits of minutes and stays within 23:59.
  const struct {
    const char* time;
    const char* date;
    const char* message;
  } cases[] = {
      {"18:30", "13/01/24", "the date to send \"13/01/24\" is not a date"},
      {"18:30", "00/01/24", "the date to send \"00/01/24\" is not a date"},
      {"18:30", "02/30/24", "the date to send \"02/30/24\" is not a date"},
      {"18:30", "02/29/23", "the date to send \"02/29/23\" is not a date"},
      {"18:30", "04/31/2024", "the date to send \"04/31/2024\" is not a date"},
      {"18:30", "03/00/24", "the date to send \"03/00/24\" is not a date"},
      {"18:30", "03/14/124", "the date to send \"03/14/124\" is not a date"},
      {"18:30", "03/14/4", "the date to send \"03/14/4\" is not a date"},
      {"18:30", "03/14-24", "the date to send \"03/14-24\" is not a date"},
      {"18:30", "3/14", "the date to send \"3/14\" is not a date"},
      {"18:30", "March 14, 2024", "the date to send \"March 14, 2024\" is not a date"},
      {"18:30", "03/14/24 ", "the date to send \"03/14/24 \" is not a date"},
      {"18:30", "003/14/24", "the date to send \"003/14/24\" is not a date"},
      {"", "14.03.2024", "the date to send \"14.03.2024\" is not a date"},  // checked without time
      {"24:00", "03/14/24", "the time to send \"24:00\" is not a time"},
      {"18:60", "03/14/24", "the time to send \"18:60\" is not a time"},
      {"1830", "03/14/24", "the time to send \"1830\" is not a time"},
      {"18:3", "03/14/24", "the time to send \"18:3\" is not a time"},
      {"6:30pm", "03/14/24", "the time to send \"6:30pm\" is not a time"},
      {" 18:30", "03/14/24", "the time to send \" 18:30\" is not a time"},
      {"18:30:00", "03/14/24", "the time to send \"18:30:00\" is not a time"},
      {"-1:30", "03/14/24", "the time to send \"-1:30\" is not a time"},
  };
  for (const auto& c : cases) {
    try {
      delivery::SendTimeUtc(c.time, c.date, kNow);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << c.time << " " << c.date << " parsed";
    } catch (const delivery::SendTimeError& e) {
      // Only the start is compared, because the message goes on to describe the expected form; the
      // refusal test for Translate below checks two of these texts in full.
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
}

TEST(SendTimes, ThatHavePassedGoNowAndThoseBeyondTheServersYearAreRefused) {
  const char* central = "CET-1CEST,M3.5.0,M10.5.0/3";
  // The edge is the current minute: at 12:00 a time of 12:00 has already passed and 12:01 is the
  // first to be scheduled. In the central zone the same edge lies at 13:00. The note names the
  // date only when it is not today's: 11:00 with 03/14/24 is reported without it, 18:30 with
  // 03/13/24 with it.
  const struct {
    const char* zone;
    const char* time;
    const char* date;
    std::optional<std::string> sendTime;  // SENDTIME; nothing: now
    std::string passed;                   // the note when it went now
  } cases[] = {
      {"UTC0", "11:59", "", std::nullopt, "the time to send 11:59 has passed; sent now"},
      {"UTC0", "12:00", "", std::nullopt, "the time to send 12:00 has passed; sent now"},
      {"UTC0", "12:01", "", "202403141201", ""},
      {"UTC0", "11:00", "03/14/24", std::nullopt, "the time to send 11:00 has passed; sent now"},
      {"UTC0", "18:30", "03/13/24", std::nullopt,
       "the time to send 03/13/24 18:30 has passed; sent now"},
      {"UTC0", "18:30", "03/14/1999", std::nullopt,
       "the time to send 03/14/1999 18:30 has passed; sent now"},
      {central, "12:59", "", std::nullopt, "the time to send 12:59 has passed; sent now"},
      {central, "13:01", "", "202403141201", ""},
      {"UTC0", "09:01", "03/14/25", "202503140901", ""},  // the last minute the server takes
      {"UTC0", "", "03/13/24", std::nullopt, ""},         // no time: now, nothing to say
  };
  for (const auto& c : cases) {
    ZoneScope zone(c.zone);
    // No kill time is passed, so the default of 2 hours 59 minutes applies, the same that
    // Translate writes as LASTTIME 000259.
    const delivery::SendSchedule s = delivery::ScheduleSend(c.time, c.date, kNow);
    EXPECT_EQ(s.SendTime, c.sendTime) << c.zone << " " << c.time << " " << c.date;
    EXPECT_EQ(s.Passed, c.passed) << c.zone << " " << c.time << " " << c.date;
  }

  ZoneScope zone("UTC0");
  // 365 days after kNow is 03/14/25 12:00. Taking off the kill time of 2:59 leaves 09:01, which
  // the table above accepts, so 09:02 is the first minute refused.
  for (const auto& [time, date] : {std::pair{"09:02", "03/14/25"}, {"18:30", "12/31/2099"}}) {
    try {
      delivery::ScheduleSend(time, date, kNow);
      ADD_FAILURE() << date << " " << time << " taken";
    } catch (const delivery::SendTimeError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("the time to send ") + date + " " + time +
                    " is more than a year ahead: a HylaFAX server takes a time to send at most "
                    "364 days 21:01 hours ahead (the job's last try within 365 days)");
    }
  }
  // A longer kill time leaves less: 99 days of it, 266 days.
  constexpr std::time_t kNinetyNineDays = 99 * 24 * 3600;
  // 365 days less 99 leaves 266, and 266 days after 14 March 12:00 is 5 December 12:00. That
  // minute itself is still taken; the next one, below, is not.
  EXPECT_EQ(delivery::ScheduleSend("12:00", "12/05/24", kNow, kNinetyNineDays).SendTime,
            "202412051200");
  try {
    delivery::ScheduleSend("12:01", "12/05/24", kNow, kNinetyNineDays);
    ADD_FAILURE() << "taken";
  } catch (const delivery::SendTimeError& e) {
    EXPECT_EQ(std::string(e.what()),
              "the time to send 12/05/24 12:01 is more than a year ahead: a HylaFAX server takes a "
              "time to send at most 266 days 00:00 hours ahead (the job's last try within 365 "
              "days)");
  }
}

TEST(Translation, SendsAJobWhoseTimeHasPassedNowSayingSo) {
  ZoneScope zone("UTC0");
  winfax::FaxJob job = WorkedExampleJob();
  job.attachment = PlainTextFile().string();
  // A day after the worked example's time: both go now, each with its kill time from now.
  const delivery::Translation t = delivery::Translate(job, {"me", kNow + 86400});
  // Fatal on purpose: the lines below index both jobs.
  ASSERT_EQ(t.Jobs.size(), 2u);
  // There is no SENDTIME here, which is what makes the job go now. LASTTIME stays, as days, hours
  // and minutes in two digits each: 0 days, 02:59.
  const Parameters second = {{"DIALSTRING", "555-04-56"},
                             {"REGARDING", "Quarterly figures"},
                             {"JOBINFO", "DEPT-7"},
                             {"VRES", "98"},
                             {"LASTTIME", "000259"}};
  EXPECT_EQ(t.Jobs[1].Parameters, second) << Shown(t.Jobs[1].Parameters);
  // Each note starts with the fax number, since one command can report on several recipients.
  EXPECT_EQ(t.Jobs[0].PassedTimeNote,
            "555-01-23: the time to send 03/14/24 18:30 has passed; sent now");
  EXPECT_EQ(t.Jobs[1].PassedTimeNote,
            "555-04-56: the time to send 03/14/24 18:30 has passed; sent now");

  // A date beyond the server's year: refused before anything is made, naming the recipient.
  job.recipients[1].fields[2] = "03/14/26";
  try {
    delivery::Translate(job, {"me", kNow});
    ADD_FAILURE() << "translated";
  } catch (const TranslationError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with(
        "recipient 2 (555-04-56): the time to send 03/14/26 18:30 is more than a year ahead"))
        << e.what();
  }
}

TEST(Translation, MapsEveryFieldOfTheWorkedExample) {
  ZoneScope zone("EST5EDT,M3.2.0,M11.1.0");
  winfax::FaxJob job = WorkedExampleJob();
  // Neither the keywords nor the sender's name turns up in the parameters expected below; they are
  // checked on the cover page in the next test.
  job.recipients[0].fields[6] = "figures, urgent";  // keywords
  job.attachment = PlainTextFile().string();
  const delivery::Translation t = delivery::Translate(job, {"Fran\xE7oise", kNow});
  ASSERT_EQ(t.Jobs.size(), 2u);
  // 18:30 eastern daylight time is 22:30 UTC. The order counts as well, because whole vectors are
  // compared.
  const Parameters first = {{"DIALSTRING", "555-01-23"},
                            {"TOUSER", "Sales Desk"},
                            {"TOCOMPANY", "Example Trading"},
                            {"REGARDING", "Quarterly figures"},
                            {"JOBINFO", "DEPT-7"},
                            {"SENDTIME", "202403142230"},
                            {"VRES", "98"},
                            {"LASTTIME", "000259"}};
  // This recipient has no name or company, and an empty field leaves its parameter out rather than
  // sending it empty.
  const Parameters second = {{"DIALSTRING", "555-04-56"},
                             {"REGARDING", "Quarterly figures"},
                             {"JOBINFO", "DEPT-7"},
                             {"SENDTIME", "202403142230"},
                             {"VRES", "98"},
                             {"LASTTIME", "000259"}};
  EXPECT_EQ(t.Jobs[0].Parameters, first) << Shown(t.Jobs[0].Parameters);
  EXPECT_EQ(t.Jobs[1].Parameters, second) << Shown(t.Jobs[1].Parameters);
  EXPECT_EQ(t.Jobs[0].FaxNumber, "555-01-23");
  EXPECT_TRUE(t.Jobs[0].WithAttachment);
  EXPECT_FALSE(t.Jobs[0].Cover);  // no cover page asked for
  EXPECT_EQ(t.Jobs[0].Note, "");
  EXPECT_EQ(t.Jobs[0].PassedTimeNote, "");  // 22:30 UTC is still to come
  // A loss that does not stop the job is told in its Note, while things that cannot be sent throw.
  // The first recipient's Note above stays empty.
  EXPECT_EQ(t.Jobs[1].Note,
            "555-04-56: binary file transfer (BFT) is not sent by a HylaFAX server; the recipient "
            "gets an ordinary fax of the same documents");
  // The document is held once for the whole translation; each job only says through WithAttachment
  // whether it uses it.
  ASSERT_TRUE(t.Attachment);
  // The file was plain text, so Translate has already turned it into PostScript by the time it
  // returns.
  EXPECT_EQ(t.Attachment->Format, hylafax::DocumentFormat::PostScript);
  EXPECT_TRUE(t.Attachment->Bytes.starts_with("%!PS-Adobe-3.0"));
}

TEST(Translation, PutsTheRecipientTheSenderTheDateKeywordsAndFillTextOnTheCoverPage) {
  ZoneScope zone("UTC0");
  winfax::FaxJob job = WorkedExampleJob();
  job.recipients[0].fields[6] = "figures, urgent";
  // Only a fax number: this recipient shows what the cover page holds when name, date and time are
  // missing.
  job.recipients.push_back(Record({"555-07-89"}));
  job.coverPage = "C:\\WinFax\\COVER\\basic.cvp";
  // An empty line, parentheses and a backslash, which are special in PostScript strings, must all
  // reach Lines unchanged; any escaping belongs to a later step.
  job.coverText = {"Dear Sales Desk,", "", "the figures (all) \\ attached."};
  const delivery::Translation t = delivery::Translate(job, {"Fran\xE7oise", kNow});
  EXPECT_FALSE(t.Attachment);
  ASSERT_EQ(t.Jobs.size(), 3u);
  // Checked fatally before the optional is dereferenced on the next line.
  ASSERT_TRUE(t.Jobs[0].Cover);
  const hylafax::CoverPage& page = *t.Jobs[0].Cover;
  EXPECT_EQ(page.ToName, "Sales Desk");
  EXPECT_EQ(page.ToCompany, "Example Trading");
  EXPECT_EQ(page.ToFaxNumber, "555-01-23");
  EXPECT_EQ(page.From, "Fran\xE7oise");
  EXPECT_EQ(page.Subject, "Quarterly figures");
  // The date and time as the sender wrote them, two-digit year included, not the SENDTIME form.
  EXPECT_EQ(page.Date, "03/14/24 18:30");
  EXPECT_EQ(page.Keywords, "figures, urgent");
  EXPECT_EQ(page.Lines, job.coverText);
  EXPECT_EQ(page.Template, "C:\\WinFax\\COVER\\basic.cvp");
  EXPECT_FALSE(t.Jobs[0].WithAttachment);
  // A recipient with no date to send: the cover carries today's date.
  ASSERT_TRUE(t.Jobs[2].Cover);
  // Taken from kNow, with a four-digit year and no time.
  EXPECT_EQ(t.Jobs[2].Cover->Date, "03/14/2024");
  EXPECT_EQ(t.Jobs[2].Cover->ToName, "");
  for (const auto& p : t.Jobs[2].Parameters) EXPECT_NE(p.Name, "SENDTIME");
}

TEST(Translation, ChoosesWhatEachJobSends) {
  ZoneScope zone("UTC0");
  const std::string text = PlainTextFile().string();
  // The folder is made but the file never is, so any attempt to read this path would end in a
  // refusal.
  const std::string missing = (TestFolder("translation-missing") / "gone.ps").string();
  const struct {
    const char* name;
    std::optional<std::string> attachment;
    std::optional<std::string> coverPage;
    std::vector<std::string> coverText;
    bool coverPageOnly;
    // Unset and false both give a VRES of 98; only true gives 196.
    std::optional<bool> highResolution;
    // Has no counterpart in the HylaFAX job: the row that sets it expects the same parameters as
    // the one that does not.
    std::optional<bool> showSendScreen;
    bool attachmentSent, cover;
    const char* vres;
  } cases[] = {
      {"attachment", text, {}, {}, false, false, false, true, false, "98"},
      {"high resolution", text, {}, {}, false, true, false, true, false, "196"},
      {"no resolution given", text, {}, {}, false, {}, {}, true, false, "98"},
      {"send screen shown", text, {}, {}, false, false, true, true, false, "98"},
      {"cover and attachment", text, "basic.cvp", {"line"}, false, true, false, true, true, "196"},
      {"cover without text", {}, "basic.cvp", {}, false, false, false, false, true, "98"},
      {"cover page only", {}, "basic.cvp", {"line"}, true, false, false, false, true, "98"},
      {"cover page only, no template", {}, {}, {}, true, false, false, false, true, "98"},
      // The cover alone: the attachment is neither sent nor read.
      {"cover page only, attachment",
       missing,
       "basic.cvp",
       {},
       true,
       false,
       false,
       false,
       true,
       "98"},
  };
  for (const auto& c : cases) {
    winfax::FaxJob job;
    job.recipients = {Record({"555-01-23"})};
    job.attachment = c.attachment;
    job.coverPage = c.coverPage;
    job.coverText = c.coverText;
    job.coverPageOnly = c.coverPageOnly;
    job.highResolution = c.highResolution;
    job.showSendScreen = c.showSendScreen;
    const delivery::Translation t = delivery::Translate(job, {"me", kNow});
    ASSERT_EQ(t.Jobs.size(), 1u) << c.name;
    EXPECT_EQ(t.Jobs[0].WithAttachment, c.attachmentSent) << c.name;
    // The document must be present exactly when the job sends it. For the row with the missing
    // file this also shows that the cover alone never touches the attachment.
    EXPECT_EQ(t.Attachment.has_value(), c.attachmentSent) << c.name;
    EXPECT_EQ(t.Jobs[0].Cover.has_value(), c.cover) << c.name;
    if (t.Jobs[0].Cover) {
      EXPECT_EQ(t.Jobs[0].Cover->Lines, c.coverText) << c.name;
    }
    // The complete list, so a cover page, its text or the send screen setting may not add a
    // parameter.
    const Parameters expected = {
        {"DIALSTRING", "555-01-23"}, {"VRES", c.vres}, {"LASTTIME", "000259"}};
    EXPECT_EQ(t.Jobs[0].Parameters, expected) << c.name << ": " << Shown(t.Jobs[0].Parameters);
  }
}

TEST(Translation, RefusesAJobItCannotSendBeforeAnythingIsMade) {
  ZoneScope zone("UTC0");
  const fs::path dir = TestFolder("translation-refused");
  // Starts with the PNG signature, so neither the content nor the extension matches a kind that
  // can be sent.
  WriteFileBytes(dir / "picture.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
  const std::string text = PlainTextFile().string();
  // Sets no cover page, so a job built without an attachment has nothing at all to send.
  const auto withRecipients = [&](std::vector<winfax::RecipientCommand> recipients,
                                  std::optional<std::string> attachment) {
    winfax::FaxJob job;
    job.recipients = std::move(recipients);
    job.attachment = std::move(attachment);
    return job;
  };
  // Where a row has two recipients the first is valid: one bad recipient refuses the whole job,
  // not just its own part. The number is given in parentheses only if there is one. The last row
  // matters because HylaFAX's protocol is made of lines, where a line end inside a value would
  // begin a new one.
  const struct {
    const char* name;
    winfax::FaxJob job;
    std::string message;
  } cases[] = {
      {"nothing to send", withRecipients({Record({"555-01-23"})}, {}),
       "the job has nothing to send: no attachment, no cover page"},
      {"no recipient", withRecipients({}, text), "the job has no recipient"},
      {"missing attachment", withRecipients({Record({"555-01-23"})}, (dir / "gone.ps").string()),
       "the attachment " + (dir / "gone.ps").string() + ": no such file"},
      {"attachment of another kind",
       withRecipients({Record({"555-01-23"})}, (dir / "picture.png").string()),
       "the attachment " + (dir / "picture.png").string() +
           ": is neither PostScript, PDF, TIFF nor plain text"},
      {"attachment a folder", withRecipients({Record({"555-01-23"})}, dir.string()),
       "the attachment " + dir.string() + ": is a folder, not a document"},
      {"no fax number",
       withRecipients({Record({"555-01-23"}), Record({"", "", "", "Sales"})}, text),
       "recipient 2: no fax number"},
      {"a date that does not parse",
       withRecipients({Record({"555-01-23"}), Record({"555-04-56", "18:30", "13/45/24"})}, text),
       "recipient 2 (555-04-56): the date to send \"13/45/24\" is not a date (month/day/year, "
       "with / - or . between)"},
      {"a time that does not parse",
       withRecipients({Record({"555-01-23", "6pm", "03/14/24"})}, text),
       "recipient 1 (555-01-23): the time to send \"6pm\" is not a time (HH:MM, 24-hour)"},
      {"a line end in a value",
       withRecipients({Record({"555-01-23", "", "", "Sales\r\nDIALSTRING 999"})}, text),
       "recipient 1 (555-01-23): the attention holds a line end"},
  };
  for (const auto& c : cases) {
    try {
      delivery::Translate(c.job, {"me", kNow});
      ADD_FAILURE() << c.name << ": translated";
    } catch (const TranslationError& e) {
      // Compared in full, unlike the prefixes above, so the wording of the hints in parentheses is
      // fixed here.
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

}  // namespace
