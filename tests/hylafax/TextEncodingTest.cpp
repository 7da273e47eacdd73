/*
 * Checks how hylafax::PageTextOf and hylafax::ReadDocument turn the bytes of a text file into the
 * code page 1252 text of a fax page. The in-memory tests feed PageTextOf tables of byte strings
 * and compare the text, the replacement count or the exact error. The tests on disk go through
 * ReadDocument, save the PostScript it returns and let Ghostscript read the words back. One sample
 * text, spelled in UTF-8, UTF-16 and code page 1252, serves both kinds, so every encoding must end
 * in the same result.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <hylafax/Document.h>

#include "Ghostscript.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// "café € “x”" in each encoding, and the code page 1252 bytes the page shows.
const std::string kUtf8 = "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D\r\nnext";
// Also used as input: E9 would open a three-byte UTF-8 sequence, but a space follows, so these
// bytes cannot pass for UTF-8.
const std::string kCp1252 = "caf\xE9 \x80 \x93x\x94\r\nnext";

// Starts with the byte order mark, then writes each 16-bit unit as two bytes: U+20AC alone gives
// FE FF 20 AC or FF FE AC 20. A character beyond the basic plane is already two units in the
// literal, so the swap happens inside each unit and the high surrogate stays first.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

const std::u16string kUtf16 = u"caf\u00E9 \u20AC \u201Cx\u201D\r\nnext";

TEST(PageTexts, AreCodePage1252FromUtf8Utf16OrCodePage1252Itself) {
  const struct {
    const char* name;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"UTF-8", kUtf8, kCp1252},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + kUtf8, kCp1252},
      {"UTF-16 little endian", Utf16(kUtf16, false), kCp1252},
      {"UTF-16 big endian", Utf16(kUtf16, true), kCp1252},
      {"code page 1252", kCp1252, kCp1252},
      {"ASCII", "plain\ttext\n", "plain\ttext\n"},
      // One byte that is not UTF-8 makes the whole file code page 1252, as it is.
      {"UTF-8 and code page 1252 mixed", "caf\xC3\xA9 caf\xE9", "caf\xC3\xA9 caf\xE9"},
      {"a UTF-8 sequence cut short at the end", "caf\xC3", "caf\xC3"},
      {"an overlong UTF-8 form", "\xC0\xAF", "\xC0\xAF"},
  };
  for (const auto& c : cases) {
    const hylafax::PageText text = hylafax::PageTextOf("a.txt", c.bytes);
    EXPECT_EQ(text.Text, c.shown) << c.name;
    // A count above zero would mean a question mark was put in for a character that code page 1252
    // does have.
    EXPECT_EQ(text.Replaced, 0u) << c.name;
  }
}

// Positions count characters, not bytes, and start at 1. In the first case CR LF ends one line,
// then the tab is column 1, the two-byte é column 2 and the refused character column 3. A lone CR
// or LF ends a line too. The message quotes the character in UTF-8 even when the input was UTF-16.
TEST(PageTexts, RefuseACharacterThePageCannotShowNamingItsLineAndColumn) {
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"UTF-8 after CR LF and a tab", "one\r\n\t\xC3\xA9\xE4\xB8\xAD",
       "a.txt:2:3: U+4E2D '\xE4\xB8\xAD' cannot be shown on the page: it is not in code page 1252"},
      {"UTF-8 after CR and LF lines", "a\rb\nc\xC5\x81",
       "a.txt:3:2: U+0141 '\xC5\x81' cannot be shown on the page: it is not in code page 1252"},
      {"a control character code page 1252 leaves undefined", "\xC2\x81",
       "a.txt:1:1: U+0081 '\xC2\x81' cannot be shown on the page: it is not in code page 1252"},
      {"UTF-8 with a byte order mark, not counted", "\xEF\xBB\xBFx\xE2\x84\x96",
       "a.txt:1:2: U+2116 '\xE2\x84\x96' cannot be shown on the page: it is not in code page 1252"},
      {"UTF-16 beyond the basic plane", Utf16(u"\u00E9\n\U0001F600", false),
       "a.txt:2:1: U+1F600 '\xF0\x9F\x98\x80' cannot be shown on the page: it is not in code page "
       "1252"},
      {"UTF-16 big endian", Utf16(u"ab\u0416", true),
       "a.txt:1:3: U+0416 '\xD0\x96' cannot be shown on the page: it is not in code page 1252"},
      {"broken UTF-8 after its byte order mark", "\xEF\xBB\xBFok\n\xE9t\xE9",
       "a.txt:2:1: is not valid UTF-8"},
      {"UTF-16 with an odd byte at the end", Utf16(u"ab", false) + "c",
       "a.txt:1:3: is not valid UTF-16"},
      {"UTF-16 with a lone surrogate", Utf16(u"a", true) + "\xDC\x00",
       "a.txt:1:2: is not valid UTF-16"},
  };
  for (const auto& c : cases) {
    try {
      hylafax::PageTextOf("a.txt", c.bytes);
      // Reached only when the call did not throw; the loop still goes on to the other cases.
      ADD_FAILURE() << c.name << ": taken";
    } catch (const hylafax::DocumentError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

TEST(PageTexts, PutAQuestionMarkForEachCharacterThePageCannotShowWhenAsked) {
  const hylafax::TextOptions replace{.ReplaceUnprintable = true};
  const hylafax::PageText utf8 =
      hylafax::PageTextOf("a.txt", "\xE4\xB8\xAD\xE6\x96\x87 caf\xC3\xA9", replace);
  // One mark for each character, not for each byte: six bytes of UTF-8 become two marks, while é
  // is converted as usual.
  EXPECT_EQ(utf8.Text, "?? caf\xE9");
  EXPECT_EQ(utf8.Replaced, 2u);
  const hylafax::PageText utf16 =
      hylafax::PageTextOf("a.txt", Utf16(u"\U0001F600 \u20AC", true), replace);
  EXPECT_EQ(utf16.Text, "? \x80");
  // The surrogate pair counts as one character, and the euro sign, byte 80 in code page 1252, is
  // not counted.
  EXPECT_EQ(utf16.Replaced, 1u);
  // What breaks the encoding is refused all the same.
  EXPECT_THROW(hylafax::PageTextOf("a.txt", "\xEF\xBB\xBF\xE9", replace), hylafax::DocumentError);
}

TEST(PageTexts, ArriveOnThePageAsTheyWereWritten) {
  const fs::path dir = TestFolder("text-encodings");
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"utf8.txt", kUtf8},
      {"utf8-bom.txt", "\xEF\xBB\xBF" + kUtf8},
      {"utf16le.txt", Utf16(kUtf16, false)},
      {"utf16be.txt", Utf16(kUtf16, true)},
      {"cp1252.txt", kCp1252},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir / c.file, c.bytes);
    const hylafax::Document doc = hylafax::ReadDocument(dir / c.file);
    ASSERT_EQ(doc.Format, hylafax::DocumentFormat::PostScript) << c.file;
    const fs::path ps = dir / (std::string(c.file) + ".ps");
    WriteFileBytes(ps, doc.Bytes);
    const std::string shown = GhostscriptText(ps);
    // Ghostscript's text is searched in UTF-8, not in the code page 1252 bytes the page was made
    // from. The line break is left out of the search; the second line is looked for by itself.
    EXPECT_NE(shown.find("caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"), std::string::npos)
        << c.file << "\n"
        << shown;
    EXPECT_NE(shown.find("next"), std::string::npos) << c.file;
  }
  // Needs the PostScript file that the loop wrote for its first case.
  EXPECT_TRUE(GhostscriptPictures(dir / "utf8.txt.ps", "utf8"));
}

TEST(PageTexts, ReadDocumentRefusesOrReplacesNamingTheFile) {
  const fs::path dir = TestFolder("text-unprintable");
  const fs::path file = dir / "letter.txt";
  WriteFileBytes(file, "Dear \xC5\x81ukasz,\n");
  try {
    hylafax::ReadDocument(file);
    ADD_FAILURE() << "taken";
  } catch (const hylafax::DocumentError& e) {
    // "Dear " fills columns 1 to 5, so the refused letter is at 6. The message opens with the path
    // as it was given to ReadDocument.
    EXPECT_EQ(std::string(e.what()), file.string() +
                                         ":1:6: U+0141 '\xC5\x81' cannot be shown on the page: it "
                                         "is not in code page 1252");
  }
  const hylafax::Document doc = hylafax::ReadDocument(file, {.ReplaceUnprintable = true});
  EXPECT_EQ(doc.Replaced, 1u);
  const fs::path ps = dir / "letter.ps";
  WriteFileBytes(ps, doc.Bytes);
  EXPECT_NE(GhostscriptText(ps).find("Dear ?ukasz,"), std::string::npos);
}

}  // namespace
