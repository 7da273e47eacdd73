/*
 * Checks how fax documents are recognised, laid out and read: formats told from leading bytes,
 * plain text and cover pages turned into PostScript, and files loaded from disk. The layout tests
 * build a document in memory, write its bytes to a folder of their own and let Ghostscript count
 * the pages or extract the text. That text is normalised into squeezed lines and matched against
 * whole expected lines, converted from code page 1252 to UTF-8 where they hold non-ASCII
 * characters. The reading tests compare format, name and bytes, or the exact error message.
 */
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hylafax/Document.h>

#include "Cp1252.h"
#include "Ghostscript.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using hylafax::DocumentFormat;

// The document written to a file of the test's folder.
fs::path Written(const fs::path& dir, const std::string& name, const hylafax::Document& doc) {
  const fs::path file = dir / name;
  WriteFileBytes(file, doc.Bytes);
  return file;
}

// The text's lines with the spaces ghostscript puts around and inside runs of text squeezed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string squeezed;
    for (const char c : line) {
      if (c == '\r') continue;
      // A space is kept only after a character that is not a space, so leading spaces go and runs
      // shrink to one: "  To:   x " becomes "To: x ", and the loop below trims the last space.
      if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
    }
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    // Blank lines are dropped, so callers can't use the result to check vertical spacing.
    if (!squeezed.empty()) lines.push_back(squeezed);
  }
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

TEST(DocumentFormats, AreKnownByTheirFirstBytes) {
  // The TIFF rows give an explicit length because their bytes include NULs; built from the bare
  // literal, the string would stop at the first one. "%PDF" without its hyphen must stay
  // unrecognised, as must empty input.
  const struct {
    std::string bytes;
    std::optional<DocumentFormat> format;
  } cases[] = {
      {"%!PS-Adobe-3.0\n", DocumentFormat::PostScript},
      {"%!\n", DocumentFormat::PostScript},
      {"%PDF-1.4\n", DocumentFormat::PDF},
      {std::string("II*\0\x08\0\0\0", 8), DocumentFormat::TIFF},
      {std::string("MM\0*\0\0\0\x08", 8), DocumentFormat::TIFF},
      {"%PDF", std::nullopt},
      {"Dear Sir,\r\n", std::nullopt},
      {"\x89PNG\r\n\x1a\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hylafax::SniffFormat(c.bytes), c.format) << c.bytes;
  EXPECT_STREQ(hylafax::FormName(DocumentFormat::PostScript), "PS");
  EXPECT_STREQ(hylafax::FormName(DocumentFormat::PDF), "PDF");
  EXPECT_STREQ(hylafax::FormName(DocumentFormat::TIFF), "TIFF");
}

TEST(DocumentFormats, PlainTextIsPrintableCodePage1252WithLineEndsTabsAndFormFeeds) {
  // Ctrl-Z is accepted as the last byte only, and a text of nothing but Ctrl-Z counts as empty,
  // hence false. The five "undefined" rows are the codes that code page 1252 leaves unassigned;
  // other high bytes such as 0x80 and 0x9F are text.
  const struct {
    std::string bytes;
    bool text;
  } cases[] = {
      {"Dear Sir,\r\n\tthe figures.\r\n", true},
      {"unix\nline\nends", true},
      {"old\rmac", true},
      {"page one\fpage two", true},
      {"\x80 \xE9\xFC \xFF\x9F", true},
      {"ends in Ctrl-Z\x1A", true},
      {"", false},
      {"\x1A", false},
      {std::string("a\0b", 3), false},
      {"bell\a", false},
      {"escape\x1B[1m", false},
      {"Ctrl-Z\x1A in the middle", false},
      {"undefined \x81", false},
      {"undefined \x8D", false},
      {"undefined \x8F", false},
      {"undefined \x90", false},
      {"undefined \x9D", false},
      {"delete \x7F", false},
  };
  for (const auto& c : cases) EXPECT_EQ(hylafax::IsPlainText(c.bytes), c.text) << c.bytes;
}

TEST(TextDocuments, ShowEveryPrintableCharacterOfTheCodePage) {
  const fs::path dir = TestFolder("text-charset");
  std::string text;
  std::vector<std::string> expected;
  // One line of text for each block of sixteen codes, 0x20 to 0xF0. Sixteen characters with spaces
  // between them take at most 31 columns, well under the 84 at which lines wrap, so each row comes
  // back as one line.
  for (int row = 0x20; row < 0x100; row += 0x10) {
    std::string line;
    for (int c = row; c < row + 0x10; ++c) {
      const auto byte = static_cast<unsigned char>(c);
      // Undefined bytes, DEL, and the no-break and soft hyphen that read back as others.
      if (c == 0x7F || c == 0x20 || c == 0xA0 || c == 0xAD || Cp1252CodePoint(byte) == 0) continue;
      line += static_cast<char>(byte);
      line += ' ';
    }
    // The separator after the last character must go, because Lines trims trailing spaces and the
    // comparison is exact. Each row has at least one character left after the skips, so the string
    // is not empty here.
    line.pop_back();
    text += line + "\r\n";
    expected.push_back(Cp1252AsUtf8(line));
  }
  const hylafax::Document doc = hylafax::TextDocument("charset.txt", text);
  EXPECT_EQ(doc.Format, DocumentFormat::PostScript);
  EXPECT_EQ(doc.Name, "charset.txt");
  const auto lines = Lines(GhostscriptText(Written(dir, "charset.ps", doc)));
  for (const std::string& line : expected)
    EXPECT_TRUE(HasLine(lines, line)) << line << "\nin\n" << Joined(lines);
}

TEST(TextDocuments, KeepThePostScriptSpecialsAsText) {
  const fs::path dir = TestFolder("text-specials");
  // Parentheses delimit PostScript strings and a backslash escapes inside them. The brackets are
  // unbalanced within their lines, so unescaped they would end a string early or swallow what
  // follows; ") showpage (" would even run as a command and eject a page.
  const std::string text =
      "(unclosed\r\nclosed)\r\nback\\slash \\\\ two\r\n%!PS in the middle\r\n) showpage (\r\n";
  const auto lines =
      Lines(GhostscriptText(Written(dir, "specials.ps", hylafax::TextDocument("s", text))));
  for (const std::string line :
       {"(unclosed", "closed)", "back\\slash \\\\ two", "%!PS in the middle", ") showpage ("})
    EXPECT_TRUE(HasLine(lines, line)) << line << "\nin\n" << Joined(lines);
}

TEST(TextDocuments, BreakPagesWhenThePaperIsFullAndAtFormFeeds) {
  const fs::path dir = TestFolder("text-pages");
  // Ends its last line with a newline too, so the full-page cases also show that a final line end
  // does not open another page.
  const auto numbered = [](int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
  };
  const std::string fullPage = numbered(57);
  // Letter holds 57 lines, so a 58th makes a second page. A form feed starts a new page only if
  // something follows it: "only\f" stays at one page, while the line end before the second form
  // feed in "form-feeds" adds none.
  const struct {
    const char* name;
    std::string text;
    int pages;
    hylafax::Paper paper = hylafax::kLetterPaper;
  } cases[] = {
      {"one-line", "one line", 1},
      {"full-page", fullPage, 1},
      {"full-page-and-one", fullPage + "one more", 2},
      {"form-feeds", "first\fsecond\r\n\fthird", 3},
      {"trailing-form-feed", "only\f", 1},
      // A longer paper holds more lines: A4 61, Legal 75.
      {"a4-full-page", numbered(61), 1, hylafax::kA4Paper},
      {"a4-full-page-and-one", numbered(62), 2, hylafax::kA4Paper},
      {"legal-full-page", numbered(75), 1, hylafax::kLegalPaper},
      {"legal-full-page-and-one", numbered(76), 2, hylafax::kLegalPaper},
  };
  for (const auto& c : cases) {
    const fs::path file =
        Written(dir, std::string(c.name) + ".ps", hylafax::TextDocument(c.name, c.text, c.paper));
    EXPECT_EQ(GhostscriptPages(file), c.pages) << c.name;
  }
  std::string longText;
  for (int i = 1; i <= 120; ++i) longText += "line " + std::to_string(i) + "\r\n";
  const fs::path file = Written(dir, "long.ps", hylafax::TextDocument("long", longText));
  EXPECT_EQ(GhostscriptPages(file), 3);
  const auto lines = Lines(GhostscriptText(file));
  EXPECT_TRUE(HasLine(lines, "line 1"));
  EXPECT_TRUE(HasLine(lines, "line 58"));
  EXPECT_TRUE(HasLine(lines, "line 120"));
}

TEST(TextDocuments, WrapLongLinesAtASpaceOrWhereThereIsNone) {
  const fs::path dir = TestFolder("text-wrap");
  // The thirty words joined by single spaces make 200 characters, as long as the unbroken run
  // below, so both need three lines at 84 columns.
  std::string words;
  for (int i = 1; i <= 30; ++i) words += "word" + std::to_string(i) + " ";
  words.pop_back();
  const std::string unbroken(200, 'x');
  const std::string tabbed = "a\tb\t\tc";
  const auto lines = Lines(GhostscriptText(Written(
      dir, "wrap.ps", hylafax::TextDocument("wrap", words + "\n" + unbroken + "\n" + tabbed))));
  std::string rejoined;
  for (const auto& line : lines) {
    EXPECT_LE(line.size(), 84u) << line;
    // Putting one space between the pieces restores the original only if each break fell on a
    // space and replaced it; a word split in two would come back with a space inside or lose its
    // tail.
    if (line.starts_with("word")) rejoined += (rejoined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(rejoined, words);
  // With no space to break at, the run is cut at the full width: 84 + 84 + 32 = 200.
  EXPECT_TRUE(HasLine(lines, std::string(84, 'x')));
  EXPECT_TRUE(HasLine(lines, std::string(200 - 168, 'x')));
  // Squeezing removes spaces but not tabs, so this passes only if the tabs came out as gaps of
  // spaces; how wide they are is not checked.
  EXPECT_TRUE(HasLine(lines, "a b c"));
}

hylafax::CoverPage SampleCover() {
  hylafax::CoverPage page;
  // A hex escape in a literal takes in all the hex digits after it. The letters following these
  // escapes are not a to f; when editing the text, split the literal if one would be.
  page.ToName = "J\xFCrgen M\xFCller (Sales)";
  page.ToCompany = "Caf\xE9 \\ Bistro \x80";
  page.ToFaxNumber = "555-01-23";
  page.From = "Fran\xE7oise";
  page.Subject = "Quarterly figures \x93Q1\x94";
  page.Date = "03/14/2024 18:30";
  page.Keywords = "figures, urgent";
  page.Lines = {"Dear J\xFCrgen,", "", "the figures (all of them) are attached.",
                "Backslash \\ and \xA9 2024"};
  // The cover prints just the last part of this path, "basic.cvp", so the name has to be cut at
  // backslashes even where the platform's own separator is a slash.
  page.Template = "C:\\Program Files\\WinFax\\COVER\\basic.cvp";
  return page;
}

TEST(CoverPages, ShowEveryFieldAndLineAsText) {
  const fs::path dir = TestFolder("cover-fields");
  const hylafax::Document doc = hylafax::CoverPageDocument(SampleCover());
  EXPECT_EQ(doc.Format, DocumentFormat::PostScript);
  const fs::path file = Written(dir, "cover.ps", doc);
  EXPECT_EQ(GhostscriptPages(file), 1);
  const auto lines = Lines(GhostscriptText(file));
  // The entries are all std::string because a braced list in a range-for needs one common element
  // type.
  for (const std::string& line : {
           std::string("FAX"),
           Cp1252AsUtf8("To: J\xFCrgen M\xFCller (Sales)"),
           Cp1252AsUtf8("Company: Caf\xE9 \\ Bistro \x80"),
           std::string("Fax number: 555-01-23"),
           Cp1252AsUtf8("From: Fran\xE7oise"),
           Cp1252AsUtf8("Subject: Quarterly figures \x93Q1\x94"),
           std::string("Date: 03/14/2024 18:30"),
           std::string("Keywords: figures, urgent"),
           Cp1252AsUtf8("Dear J\xFCrgen,"),
           std::string("the figures (all of them) are attached."),
           Cp1252AsUtf8("Backslash \\ and \xA9 2024"),
           std::string("Cover page: basic.cvp"),
       })
    EXPECT_TRUE(HasLine(lines, line)) << line << "\nin\n" << Joined(lines);
}

TEST(CoverPages, LeaveEmptyFieldsOutAndContinueALongMessageOnMorePages) {
  const fs::path dir = TestFolder("cover-long");
  hylafax::CoverPage page;
  page.ToFaxNumber = "555-01-23";
  // Eighty lines do not fit on one page with the heading; finding the last of them shows that the
  // message is continued rather than cut.
  for (int i = 1; i <= 80; ++i) page.Lines.push_back("message line " + std::to_string(i));
  const fs::path file = Written(dir, "cover.ps", hylafax::CoverPageDocument(page));
  EXPECT_EQ(GhostscriptPages(file), 2);
  const auto lines = Lines(GhostscriptText(file));
  EXPECT_TRUE(HasLine(lines, "message line 80"));
  for (const auto& line : lines) {
    EXPECT_FALSE(line.starts_with("To:")) << line;
    EXPECT_FALSE(line.starts_with("Cover page:")) << line;
  }
}

TEST(ReadDocuments, TakeServerFormatsAsTheyAreAndLayOutText) {
  const fs::path dir = TestFolder("read-documents");
  // The PDF and TIFF samples are little more than their signatures, so reading must go by the
  // first bytes without parsing further. The text file comes back as PostScript with new bytes.
  const struct {
    const char* name;
    std::string bytes;
    DocumentFormat format;
    bool asIs;
  } cases[] = {
      {"letter.ps", "%!PS-Adobe-3.0\nshowpage\n", DocumentFormat::PostScript, true},
      {"letter.pdf", "%PDF-1.4\n%%EOF\n", DocumentFormat::PDF, true},
      {"letter.tif", std::string("II*\0\x08\0\0\0", 8), DocumentFormat::TIFF, true},
      {"letter.txt", "Dear Sir,\r\n", DocumentFormat::PostScript, false},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir / c.name, c.bytes);
    const hylafax::Document doc = hylafax::ReadDocument(dir / c.name);
    EXPECT_EQ(doc.Format, c.format) << c.name;
    // The name is the whole path as passed in, not the bare file name.
    EXPECT_EQ(doc.Name, (dir / c.name).string());
    EXPECT_EQ(doc.Bytes == c.bytes, c.asIs) << c.name;
    if (!c.asIs) {
      EXPECT_TRUE(doc.Bytes.starts_with("%!PS-Adobe-3.0\n")) << c.name;
    }
  }
}

TEST(ReadDocuments, RefuseWhatTheServerCannotTakeNamingTheFile) {
  const fs::path dir = TestFolder("read-refused");
  WriteFileBytes(dir / "empty.txt", "");
  WriteFileBytes(dir / "picture.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
  WriteFileBytes(dir / "archive.zip", std::string("PK\x03\x04\0\0", 6));
  // A folder with a document's suffix, so neither the suffix nor mere existence is enough to
  // accept a path.
  fs::create_directories(dir / "folder.ps");
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"missing.ps", "no such file"},
      {"empty.txt", "is empty"},
      {"picture.png", "is neither PostScript, PDF, TIFF nor plain text"},
      {"archive.zip", "is neither PostScript, PDF, TIFF nor plain text"},
      {"folder.ps", "is a folder, not a document"},
  };
  for (const auto& c : cases) {
    // Returning normally is recorded as a failure without stopping the loop, so the remaining
    // cases still run. Only DocumentError is caught; another exception type ends the test as
    // failed.
    try {
      hylafax::ReadDocument(dir / c.name);
      ADD_FAILURE() << c.name << " was read";
    } catch (const hylafax::DocumentError& e) {
      EXPECT_EQ(std::string(e.what()), (dir / c.name).string() + ": " + c.why);
    }
  }
}

}  // namespace
