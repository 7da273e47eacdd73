#include <delivery/Translation.h>

#include <cctype>
#include <cstdio>

#include <delivery/SendTime.h>
#include <vcl/CalendarTime.h>

namespace delivery {
namespace {

using winfax::RecipientField;

std::string Value(const winfax::RecipientCommand& record, RecipientField field) {
  return record[field].value_or("");
}

// Compares whole texts without regard to case: "bft" equals "BFT", but "BF" and "BFTX" do not. The
// casts are needed because tolower is undefined for negative char values.
bool SameLetters(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && !b[i];
}

std::string Today(std::time_t now) {
  const std::optional<std::tm> local = vcl::LocalCalendarTime(now);
  if (!local) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", local->tm_mon + 1, local->tm_mday,
                local->tm_year + 1900);
  return text;
}

// The lines of fillcoverpage's text, each ended by CR LF (a lone LF or CR ends one too).
std::vector<std::string> CoverLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::size_t pos = 0;
    while (true) {
      const std::size_t end = line.find_first_of("\r\n", pos);
      // Without a line end, end is npos and substr takes the rest. An empty text still gives one
      // empty line.
      out.push_back(line.substr(pos, end - pos));
      if (end == std::string::npos) break;
      pos = end + (line.compare(end, 2, "\r\n") == 0 ? 2 : 1);
      // A line end at the very end adds no empty line: "a", CR LF, "b", LF gives "a" and "b". Two
      // in a row within the text do keep the empty line between them.
      if (pos == line.size()) break;
    }
  }
  return out;
}

hylafax::Paper PaperOf(PageSize page) {
  switch (page) {
    case PageSize::A4:
      return hylafax::kA4Paper;
    case PageSize::Legal:
      return hylafax::kLegalPaper;
    case PageSize::Letter:
      break;
  }
  return hylafax::kLetterPaper;
}

}  // namespace

std::pair<int, int> PageMillimetres(PageSize page) {
  switch (page) {
    case PageSize::A4:
      return {209, 296};
    case PageSize::Legal:
      return {215, 355};
    case PageSize::Letter:
      break;
  }
  return {215, 279};
}

std::string KillTimeParameter(int minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", minutes / (24 * 60), minutes / 60 % 24,
                minutes % 60);
  return text;
}

Translation Translate(const winfax::FaxJob& job, const TranslationOptions& options) {
  const bool cover = job.coverPage.has_value() || job.coverPageOnly;
  const bool attachment = job.attachment.has_value() && !job.coverPageOnly;
  if (!cover && !attachment)
    throw TranslationError("the job has nothing to send: no attachment, no cover page");
  if (job.recipients.empty()) throw TranslationError("the job has no recipient");

  const hylafax::Paper paper = PaperOf(options.Settings.Page.value_or(PageSize::Letter));
  Translation out;
  out.Jobs.reserve(job.recipients.size());
  for (std::size_t i = 0; i < job.recipients.size(); ++i) {
    const winfax::RecipientCommand& record = job.recipients[i];
    const std::string faxNo = Value(record, RecipientField::FaxNo);
    const std::string who =
        "recipient " + std::to_string(i + 1) + (faxNo.empty() ? std::string() : " (" + faxNo + ")");
    if (faxNo.empty()) throw TranslationError(who + ": no fax number");
    for (std::size_t f = 0; f < record.fields.size(); ++f)
      if (record.fields[f] && record.fields[f]->find_first_of("\r\n") != std::string::npos)
        throw TranslationError(who + ": the " + winfax::kRecipientFieldWords[f] +
                               " holds a line end");

    RecipientJob r;
    r.FaxNumber = faxNo;
    r.Parameters.push_back({"DIALSTRING", faxNo});
    const std::pair<RecipientField, const char*> texts[] = {
        {RecipientField::Attention, "TOUSER"},
        {RecipientField::Company, "TOCOMPANY"},
        {RecipientField::Subject, "REGARDING"},
        {RecipientField::BillingCode, "JOBINFO"}};
    for (const auto& [field, name] : texts)
      if (const std::string value = Value(record, field); !value.empty())
        r.Parameters.push_back({name, value});
    const int killMinutes =
        options.Settings.KillAfterMinutes.value_or(static_cast<int>(kKillAfter / 60));
    try {
      const SendSchedule schedule = ScheduleSend(Value(record, RecipientField::TimeToSend),
                                                 Value(record, RecipientField::DateToSend),
                                                 options.Now, std::time_t{killMinutes} * 60);
      if (schedule.SendTime) r.Parameters.push_back({"SENDTIME", *schedule.SendTime});
      if (!schedule.Passed.empty()) r.PassedTimeNote = faxNo + ": " + schedule.Passed;
    } catch (const SendTimeError& e) {
      throw TranslationError(who + ": " + e.what());
    }
    r.Parameters.push_back({"VRES", job.highResolution.value_or(false) ? "196" : "98"});
    // The server's default kill time has passed by the time the job is submitted: three hours,
    // as sendfax gives. It counts from SENDTIME, so it comes after it; a job without one (a
    // time that has passed too) has it from the moment it is handed over.
    const ServerJobSettings& settings = options.Settings;
    r.Parameters.push_back({"LASTTIME", KillTimeParameter(killMinutes)});
    if (settings.Page) {
      const auto [width, length] = PageMillimetres(*settings.Page);
      r.Parameters.push_back({"PAGEWIDTH", std::to_string(width)});
      r.Parameters.push_back({"PAGELENGTH", std::to_string(length)});
    }
    const std::pair<const std::optional<int>*, const char*> numbers[] = {
        {&settings.MaxTries, "MAXTRIES"},
        {&settings.MaxDials, "MAXDIALS"},
        {&settings.Priority, "SCHEDPRI"}};
    for (const auto& [number, name] : numbers)
      if (*number) r.Parameters.push_back({name, std::to_string(**number)});
    if (settings.NotifyAddress) r.Parameters.push_back({"NOTIFYADDR", *settings.NotifyAddress});
    if (settings.Notify) r.Parameters.push_back({"NOTIFY", *settings.Notify});

    if (cover) {
      hylafax::CoverPage page;
      page.ToName = Value(record, RecipientField::Attention);
      page.ToCompany = Value(record, RecipientField::Company);
      page.ToFaxNumber = faxNo;
      page.From = options.Sender;
      page.Subject = Value(record, RecipientField::Subject);
      const std::string date = Value(record, RecipientField::DateToSend),
                        time = Value(record, RecipientField::TimeToSend);
      page.Date = date.empty() ? Today(options.Now) : date;
      if (!time.empty()) page.Date += " " + time;
      page.Keywords = Value(record, RecipientField::Keywords);
      page.Lines = CoverLines(job.coverText);
      page.Template = job.coverPage.value_or("");
      page.Page = paper;
      r.Cover = std::move(page);
    }
    r.WithAttachment = attachment;
    if (SameLetters(Value(record, RecipientField::Mode), "BFT"))
      r.Note = faxNo +
               ": binary file transfer (BFT) is not sent by a HylaFAX server; the recipient gets "
               "an ordinary fax of the same documents";
    out.Jobs.push_back(std::move(r));
  }

  if (attachment) {
    try {
      out.Attachment = hylafax::ReadDocument(*job.attachment, options.Text, paper);
    } catch (const hylafax::DocumentError& e) {
      throw TranslationError(std::string("the attachment ") + e.what());
    }
  }
  return out;
}

}  // namespace delivery
