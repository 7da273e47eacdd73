// What a user of a real line reads from the command, against the private server (no modem: its
// jobs wait until killed): send --wait, status --job for a job that failed (text, JSON and the
// transmission report) and a received fax as one PDF. Natively the PDFs are opened with poppler's
// own tools and their images compared with the TIFF's pixels (libtiff); on Windows the PDF is
// read as bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <hylafax/Client.h>
#include <nlohmann/json.hpp>

#include "EnvironmentScope.h"
#include "HylafaxServer.h"

#ifdef FAXBRIDGE_POPPLER_CHECKS
#include "FaxImage.h"
#endif

namespace {

using namespace std::chrono_literals;
using testing_support::HylafaxServer;
using testing_support::ProgramRun;
using testing_support::ReadFileBytes;
namespace fs = std::filesystem;

// One page of PostScript, used both as the file the command sends and as the default document of a
// job submitted directly.
const char* const kPage =
    "%!PS\n/Helvetica findfont 48 scalefont setfont\n72 600 moveto (Report page) show showpage\n";

// Works on the server by two routes: Faxbridge runs the program under test, while the client
// library sets up failed jobs and cleans up. A test that creates a job must add its id to jobs_,
// since TearDown removes just those.
class JobResultCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = testing_support::FindHylafaxServer(false);
    // Skipping here keeps the test body from running, but gtest still calls TearDown, which
    // therefore has to cope with no jobs and an empty folder path.
    if (!found) GTEST_SKIP() << "no private HylaFAX server (FAXBRIDGE_HYLAFAX_DIR)";
    server_ = *found;
    // The clock's tick count gives each test a fresh folder. That matters because the command
    // refuses to overwrite existing output files, so leftovers would change the results.
    folder_ = fs::temp_directory_path() /
              ("job-result-test-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder_);
    testing_support::WriteFileBytes(folder_ / "page.ps", kPage);
  }
  void TearDown() override {
    if (!jobs_.empty()) {
      hylafax::Client client(server_.Address, login_);
      for (const auto& id : jobs_) client.Remove(id);
      client.Quit();
    }
    // The error_code overload keeps a file that can't be deleted from throwing out of the cleanup.
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

  ProgramRun Faxbridge(std::vector<std::string> args) {
    // The connection options go right after the subcommand: {"status", "--job", "7"} becomes
    // status --hylafax ADDRESS --user tester --job 7. The list must therefore hold at least the
    // subcommand.
    args.insert(args.begin() + 1, {"--hylafax", server_.Address.ToString(), "--user", "tester"});
    ProgramRun run = testing_support::RunProgram(FAXBRIDGE_EXE, args, folder_);
    // Carriage returns are removed so that expectations ending in "\n" also hold on Windows, where
    // text output ends its lines with both characters.
    for (std::string* text : {&run.out, &run.err}) std::erase(*text, '\r');
    return run;
  }

  ProgramRun Tool(const std::string& program, const std::vector<std::string>& args) {
    return testing_support::RunProgram(program, args, folder_);
  }

  // A job of one document (a page of PostScript unless given) killed at once: it fails with the
  // server's reason.
  std::string FailedJob(const std::string& number,
                        const hylafax::Document& document = {
                            "page", hylafax::DocumentFormat::PostScript, kPage}) {
    hylafax::Client client(server_.Address, login_);
    hylafax::JobSubmission job;
    // DIALSTRING and FROMUSER are what the command later shows as the job's number and sender.
    job.Parameters = {{"LASTTIME", "000259"}, {"DIALSTRING", number}, {"FROMUSER", "Report Desk"}};
    job.Documents = {client.Upload(document)};
    const std::string id = client.Submit(job);
    // Recorded before the cancel, so that TearDown removes the job even if a later step throws.
    jobs_.push_back(id);
    client.Cancel(id);
    client.Quit();
    // Cancelling returns before the job has reached the done queue, so the queue is polled, for at
    // most 30 seconds. Running out of time is not reported here; the caller's checks on the result
    // then fail.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (server_.JobFileNow(id)["queue"] != "doneq" && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    return id;
  }

  HylafaxServer server_;
  // The same user name that Faxbridge passes with --user, so the command and the direct client act
  // as one user.
  hylafax::Login login_{"tester", std::nullopt};
  fs::path folder_;
  std::vector<std::string> jobs_;
};

// The numbers of every "/Key [a b c d]" or "/Key n" in a PDF, in order.
std::vector<double> PdfNumbers(const std::string& pdf, const std::string& pattern) {
  // Flattens the capture groups of all matches into one list. A pattern with two groups that
  // matches on two pages gives {w1, h1, w2, h2}, so page p, counted from 0, has its values at 2p
  // and 2p + 1.
  std::vector<double> numbers;
  // Needs a name of its own: the regex iterator keeps a pointer to the expression, which must
  // outlive the loop.
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), expression);
       it != std::sregex_iterator(); ++it)
    for (std::size_t group = 1; group < it->size(); ++group)
      numbers.push_back(std::stod((*it)[group]));
  return numbers;
}

TEST_F(JobResultCommand, InboxWritesAReceivedFaxAsOnePdfOfItsPagesAtTheirTrueSize) {
  const auto tiff = server_.Spool / "recvq" / "fax00000001.tif";
  if (!fs::exists(tiff)) GTEST_SKIP() << "no received fax (ghostscript missing)";
  const fs::path pdf = folder_ / "fax.pdf";
  ProgramRun run = Faxbridge({"inbox", "--fetch", "fax00000001.tif", "--pdf", pdf.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(pdf.string()), std::string::npos) << run.out;
  const std::string bytes = ReadFileBytes(pdf);
  ASSERT_EQ(bytes.substr(0, 5), "%PDF-");
  // Each page is its image at the fax's resolution (204 by 196 dots an inch), and each image
  // holds the fax's G3 data as the TIFF does.
  const auto boxes = PdfNumbers(bytes, R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
  const auto sizes = PdfNumbers(bytes, R"(/Width ([0-9]+) /Height ([0-9]+))");
  ASSERT_EQ(boxes.size(), 4u) << "two pages";
  ASSERT_EQ(sizes.size(), 4u) << "an image a page";
  for (std::size_t page = 0; page < 2; ++page) {
    // PDF units are 1/72 inch, so pixels * 72 / dpi gives the page size: 1728 pixels at 204 dpi
    // are 609.88 units. The sizes are doubles, so nothing is lost to integer division, and the
    // tolerance allows for rounding in the printed numbers.
    EXPECT_NEAR(boxes[page * 2], sizes[page * 2] * 72 / 204, 0.01);
    EXPECT_NEAR(boxes[page * 2 + 1], sizes[page * 2 + 1] * 72 / 196, 0.01);
  }
  const std::string fax = ReadFileBytes(tiff);
  std::size_t faxImages = 0;
  // Each filter name leads to the stream that follows it; the 7 skips "stream" and its newline.
  // The first 256 bytes of the data must occur somewhere in the TIFF, which re-encoded data would
  // not do.
  for (std::size_t at = bytes.find("/CCITTFaxDecode"); at != std::string::npos;
       at = bytes.find("/CCITTFaxDecode", at + 1), ++faxImages) {
    const std::size_t data = bytes.find("stream\n", at) + 7;
    EXPECT_NE(fax.find(bytes.substr(data, 256)), std::string::npos)
        << "image " << faxImages << ": its data not as the TIFF holds it";
  }
  // Without this count, a PDF holding no such image would pass the loop untested.
  EXPECT_EQ(faxImages, 2u);

  // Written as the command writes its files: an existing one only with --force; --pdf alone,
  // without --to, is enough.
  run = Faxbridge({"inbox", "--fetch", "fax00000001.tif", "--pdf", pdf.string()});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("exists"), std::string::npos) << run.err;
  // The refused run must leave the earlier file as it was.
  EXPECT_EQ(ReadFileBytes(pdf), bytes);
  // (received, inbox's old name, alike.)
  run = Faxbridge({"received", "--fetch", "fax00000001.tif", "--pdf", pdf.string(), "--force",
                   "--to", (folder_ / "fax.tif").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Both runs must give identical bytes, so anything that varies from run to run, such as a
  // creation time, can't go into this PDF.
  EXPECT_EQ(ReadFileBytes(pdf), bytes);
  EXPECT_EQ(ReadFileBytes(folder_ / "fax.tif"), fax);
  // Without --fetch there is no fax to write. That is a usage error, status 2, as opposed to
  // status 1 for a command that was understood but failed.
  EXPECT_EQ(Faxbridge({"inbox", "--pdf", pdf.string()}).status, 2);

#ifdef FAXBRIDGE_POPPLER_CHECKS
  // A reader opens it: two pages of the fax's size; its images decode to the TIFF's pixels.
  const auto pages = testing_support::ReadFaxPages(tiff);
  ASSERT_EQ(pages.size(), 2u);
  const ProgramRun info = Tool("/usr/bin/pdfinfo", {"-f", "1", "-l", "2", pdf.string()});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages: +2\n"))) << info.out;
  const ProgramRun images = Tool("/usr/bin/pdfimages", {"-list", pdf.string()});
  ASSERT_EQ(images.status, 0) << images.err;
  // One image a page, numbered through the file.
  for (std::size_t page = 0; page < 2; ++page) {
    // Pages count from 1 but images from 0, so the first row reads "1 0 image". The leading
    // newline ties the match to the start of a row, and the dot can't cross into the next one.
    const std::regex line("\\n +" + std::to_string(page + 1) + " +" + std::to_string(page) +
                          " image +" + std::to_string(pages[page].Width) + " +" +
                          std::to_string(pages[page].Length) + " +gray +1 +1 +ccitt .* 204 +196 ");
    EXPECT_TRUE(std::regex_search(images.out, line))
        << pages[page].Width << "x" << pages[page].Length << " in " << images.out;
  }
  ASSERT_EQ(Tool("/usr/bin/pdfimages", {pdf.string(), (folder_ / "image").string()}).status, 0);
  for (std::size_t page = 0; page < 2; ++page) {
    const std::string pbm = ReadFileBytes(folder_ / ("image-00" + std::to_string(page) + ".pbm"));
    // A binary PBM starts with this text header, followed directly by rows packed eight pixels to
    // a byte, 1 for black. The header is asserted first because the comparison below starts right
    // behind it.
    const std::string header = "P4\n" + std::to_string(pages[page].Width) + " " +
                               std::to_string(pages[page].Length) + "\n";
    ASSERT_EQ(pbm.substr(0, header.size()), header) << page;
    EXPECT_TRUE(std::equal(pages[page].Rows.begin(), pages[page].Rows.end(),
                           reinterpret_cast<const std::uint8_t*>(pbm.data() + header.size())))
        << "page " << page + 1 << " differs from the TIFF's";
  }
  // And renders it, black on white: the text of the fax's first page is there.
  ASSERT_EQ(Tool("/usr/bin/pdftoppm", {"-r", "50", "-png", "-f", "1", "-l", "1", pdf.string(),
                                       (folder_ / "shown").string()})
                .status,
            0);
  // pdftoppm pads page numbers to the width of the document's page count; with two pages that is
  // one digit.
  EXPECT_TRUE(fs::exists(folder_ / "shown-1.png"));
#endif
}

TEST_F(JobResultCommand, StatusOfAFailedJobGivesItsResultReasonAndATransmissionReport) {
  const std::string id = FailedJob("555-62-83");
  const std::string reason = server_.JobFile(id).at("status");
  ASSERT_FALSE(reason.empty());
  ProgramRun run = Faxbridge({"status", "--job", id});
  ASSERT_EQ(run.status, 0) << run.err;
  // The newline at the end of each expected line makes the value match to its end, so extra words
  // after "failed" would not pass.
  for (const std::string& line :
       std::vector<std::string>{"Result: failed\n", "Reason: " + reason + "\n",
                                "Number: 555-62-83\n", "Sender: Report Desk\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " in " << run.out;
  // The job's parameters follow, as before.
  EXPECT_NE(run.out.find("DIALSTRING: 555-62-83\n"), std::string::npos) << run.out;

  {
    // POSIX writes the offset with its sign reversed: "IST-05:30" lies ahead of UTC, hence the
    // +05:30 expected below. The block limits the changed zone to this one run.
    testing_support::EnvironmentScope zone("TZ", "IST-05:30");
    run = Faxbridge({"status", "--job", id, "--json"});
  }
  ASSERT_EQ(run.status, 0) << run.err;
  const auto object = nlohmann::json::parse(run.out);
  EXPECT_EQ(object.at("result"), "failed");
  EXPECT_EQ(object.at("reason"), reason);
  EXPECT_EQ(object.at("number"), "555-62-83");
  EXPECT_EQ(object.at("sender"), "Report Desk");
  // A number, not a string; the missing call is a JSON null rather than an empty text or zero.
  EXPECT_EQ(object.at("pages_sent"), 0);
  EXPECT_TRUE(object.at("call_start").is_null());
  // The time itself is not known in advance, so only its form and offset are checked.
  EXPECT_TRUE(std::regex_match(object.at("ended").get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+05:30)")))
      << object.at("ended");
  EXPECT_EQ(object.at("dialstring"), "555-62-83");

  const fs::path report = folder_ / "report.pdf";
  run = Faxbridge({"status", "--job", id, "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bytes = ReadFileBytes(report);
  ASSERT_EQ(bytes.substr(0, 5), "%PDF-");
  // PDF writes literal strings in parentheses, so each text must stand in the file as one
  // complete, uncompressed string.
  for (const std::string text :
       {"(Transmission report)", "(failed)", "(555-62-83)", "(Report Desk)"})
    EXPECT_NE(bytes.find(text), std::string::npos) << text;
  run = Faxbridge({"status", "--job", id, "--report", report.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("exists"), std::string::npos) << run.err;
  EXPECT_EQ(Faxbridge({"status", "--report", report.string()}).status, 2);
#ifdef FAXBRIDGE_POPPLER_CHECKS
  const ProgramRun text = Tool("/usr/bin/pdftotext", {"-layout", report.string(), "-"});
  ASSERT_EQ(text.status, 0) << text.err;
  for (const std::string& shown :
       std::vector<std::string>{"Transmission report", "failed", "555-62-83", reason})
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown << " in " << text.out;
  // The server still holds the document: its first page, imaged, reduced.
  const ProgramRun images = Tool("/usr/bin/pdfimages", {"-list", report.string()});
  EXPECT_NE(images.out.find("ccitt"), std::string::npos) << images.out;
#else
  // The default document is PostScript, which must be imaged before it can be shown; here the
  // report has to carry this note about it.
  EXPECT_NE(bytes.find("only where Ghostscript runs"), std::string::npos);
#endif
}

// A TIFF document's first page needs no imaging: the report shows it on every platform, with the
// fax's own data.
TEST_F(JobResultCommand, TheReportShowsATiffDocumentsFirstPageAsItIs) {
  const auto tiff = server_.Spool / "recvq" / "fax00000001.tif";
  if (!fs::exists(tiff)) GTEST_SKIP() << "no fax to send (ghostscript missing)";
  const std::string fax = ReadFileBytes(tiff);
  const std::string id = FailedJob("555-62-84", {"fax.tif", hylafax::DocumentFormat::TIFF, fax});
  const fs::path report = folder_ / "report.pdf";
  const ProgramRun run = Faxbridge({"status", "--job", id, "--report", report.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // No remark about the first page may appear, as the TIFF's data can be used directly.
  EXPECT_EQ(run.err.find("first page:"), std::string::npos) << run.err;
  const std::string bytes = ReadFileBytes(report);
  const std::size_t image = bytes.find("/CCITTFaxDecode");
  ASSERT_NE(image, std::string::npos);
  // The fax has two pages, so a second image would mean that the report took in more than the
  // first.
  EXPECT_EQ(bytes.find("/CCITTFaxDecode", image + 1), std::string::npos) << "the first page only";
  const std::size_t data = bytes.find("stream\n", image) + 7;
  EXPECT_NE(fax.find(bytes.substr(data, 256)), std::string::npos);
}

TEST_F(JobResultCommand, SendWaitEndsAtItsTimeoutOrWithTheFailuresReasonAndExitsOne) {
  const std::string transcript = (folder_ / "transcript.jsonl").string();
  // With no modem the job can't finish, so the two-second limit is what ends the wait.
  ProgramRun run =
      Faxbridge({"send", "--to", "555-90-01", "--attachment", (folder_ / "page.ps").string(),
                 "--transcript", transcript, "--wait", "--wait-timeout", "2"});
  // Ids are collected before the first assertion, so that TearDown removes the job even when the
  // test stops early.
  for (const auto& [number, id] : testing_support::JobsPrinted(run.out)) jobs_.push_back(id);
  EXPECT_EQ(run.status, 1) << run.err;
  ASSERT_EQ(jobs_.size(), 1u) << run.out;
  EXPECT_NE(run.out.find("555-90-01: unfinished, 0 of"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("555-90-01 (job " + jobs_[0] + "): not finished within 2"),
            std::string::npos)
      << run.err;
  // The job stays queued.
  EXPECT_EQ(server_.JobFile(jobs_[0])["queue"], "sendq");

  // A job that fails while it is waited for: its reason, exit status 1.
  std::thread killer([&] {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
      hylafax::Client client(server_.Address, login_);
      for (const auto& job : client.ListJobs())
        if (job.Number == "555-90-02" && !job.Finished) {
          client.Cancel(job.Id);
          client.Quit();
          return;
        }
      client.Quit();
      std::this_thread::sleep_for(50ms);
    }
  });
  run = Faxbridge({"send", "--to", "555-90-02", "--attachment", (folder_ / "page.ps").string(),
                   "--transcript", transcript, "--wait", "--json"});
  // Joined before any assertion: a fatal one returns from the test, and destroying a thread that
  // is still joinable ends the whole program.
  killer.join();
  EXPECT_EQ(run.status, 1) << run.err;
  // Whatever is printed before the object is skipped. Everything after the brace must belong to
  // it, since parse throws on trailing text.
  const std::size_t open = run.out.find('{');
  ASSERT_NE(open, std::string::npos) << run.out;
  const auto object = nlohmann::json::parse(run.out.substr(open));
  // Becomes jobs_[1], which the checks below rely on; the earlier size assertion guarantees that
  // jobs_[0] is the first job.
  jobs_.push_back(object.at("job_id"));
  EXPECT_EQ(object.at("number"), "555-90-02");
  EXPECT_EQ(object.at("result"), "failed");
  const std::string reason = server_.JobFile(jobs_[1]).at("status");
  EXPECT_EQ(object.at("reason"), reason);
  EXPECT_NE(run.err.find("555-90-02 (job " + jobs_[1] + "): failed: " + reason), std::string::npos)
      << run.err;

  // "5x" and "1y" start with a valid number, so reading just the leading digits would wrongly
  // accept them. Each value must give the usage status and a message that names the option.
  for (const std::string bad : {"0", "-5", "ten", "5x", "1y"}) {
    run = Faxbridge({"send", "--to", "555-90-03", "--attachment", (folder_ / "page.ps").string(),
                     "--transcript", transcript, "--wait", "--wait-timeout", bad});
    EXPECT_EQ(run.status, 2) << bad << ": " << run.err;
    EXPECT_NE(run.err.find("--wait-timeout"), std::string::npos) << run.err;
  }
}

}  // namespace
