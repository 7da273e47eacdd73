// TOpenDialog: its filters, an installed handler, the console question.
#include <cstdio>

#include <gtest/gtest.h>

#include <vcl/Dialogs.h>
#include <vcl/headless/ConsoleOpenDialog.h>

#include "ScriptedOpenDialogs.h"

namespace {

using testing_support::ScriptedOpenDialogs;
using vcl::TFileFilter;
using Answer = ScriptedOpenDialogs::Answer;
using Filters = std::vector<TFileFilter>;

// Returns the whole stream from its start, whatever the position was; the prompt under test has no
// line end after its last part, so reading by lines would not do.
std::string Written(std::FILE* f) {
  std::rewind(f);
  std::string out;
  for (int c = 0; (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
  return out;
}

// The filter text is cut at the bars and the pieces are taken two at a time. "Texts|*.txt;*.log"
// is one pair, as a semicolon stays inside the pattern, and "|" is one pair of two empty pieces,
// while an empty text has no pairs.
TEST(OpenDialog, FilterIsReadAsDescriptionAndPatternPairs) {
  const std::pair<const char*, Filters> cases[] = {
      {"", {}},
      {"All Files (*.*)|*.*", {{"All Files (*.*)", "*.*"}}},
      {"CoverPages (*.CVP)|*.CVP|All Files (*.*)|*.*",
       {{"CoverPages (*.CVP)", "*.CVP"}, {"All Files (*.*)", "*.*"}}},
      {"Texts|*.txt;*.log", {{"Texts", "*.txt;*.log"}}},
      {"|", {{"", ""}}},
  };
  vcl::TOpenDialog dialog(nullptr);
  for (const auto& [filter, filters] : cases) {
    dialog.SetFilter(filter);
    EXPECT_EQ(dialog.Filters(), filters) << filter;
  }
  // These have an odd number of pieces: 1, 3 and 3, since the bar that ends "a|b|" opens a third,
  // empty piece. SetFilter accepts them without complaint; the error comes when Filters takes the
  // text apart.
  for (const char* bad : {"All Files", "a|b|c", "a|b|"}) {
    dialog.SetFilter(bad);
    EXPECT_THROW(dialog.Filters(), vcl::EInvalidFilter) << bad;
  }
}

TEST(OpenDialog, TheInstalledHandlerAnswers) {
  vcl::TOpenDialog dialog(nullptr);
  dialog.SetFilter("All Files (*.*)|*.*");
  dialog.SetFileName("start.txt");
  // The answers are used up in order, one per Execute: first a choice, then a cancel.
  ScriptedOpenDialogs dialogs({Answer::Choose("C:\\Picked.TXT"), Answer::Cancel()});

  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "C:\\Picked.TXT");
  EXPECT_FALSE(dialog.Execute());
  // A cancelled dialog keeps the name from the earlier choice; it is neither emptied nor set back
  // to "start.txt".
  EXPECT_EQ(dialog.FileName(), "C:\\Picked.TXT");

  // The script notes the filter and file name the dialog held when it was shown. The second
  // showing therefore starts from the path picked in the first.
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].filter, "All Files (*.*)|*.*");
  EXPECT_EQ(dialogs.shown[0].fileName, "start.txt");
  EXPECT_EQ(dialogs.shown[1].fileName, "C:\\Picked.TXT");
}

TEST(OpenDialog, AHandlerMayReplaceItselfWhileItRuns) {
  vcl::TOpenDialog dialog(nullptr);
  // The running handler replaces the installed one and then still has to return its own answer.
  // Execute must keep the callable it is running alive through that, or the rest of the lambda
  // would run in a destroyed object.
  vcl::SetOpenDialogHandler([](const vcl::TOpenDialog&) -> std::optional<std::string> {
    vcl::SetOpenDialogHandler([](const vcl::TOpenDialog&) { return std::optional<std::string>(); });
    return "first";
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "first");
  // This call reaches the replacement, which answers with nothing, and so counts as cancelled.
  EXPECT_FALSE(dialog.Execute());
  // The handler is set for the whole program and no scope object removes it here, so the test
  // takes it out itself; otherwise later tests would meet it.
  vcl::SetOpenDialogHandler({});
}

TEST(ConsoleOpenDialog, AsksForAPathWithTheFiltersAndReadsOneLine) {
  struct Case {
    std::string typed;
    // No value means that the user cancelled.
    std::optional<std::string> answer;
  };
  // The answer ends at the first line end, and a carriage return before it is dropped, but spaces
  // are part of the name. Input that stops without a line end still counts as a name. Bytes above
  // 0x7F come through unchanged. A line with nothing on it and an input with no line at all both
  // cancel.
  const Case cases[] = {
      {"C:\\Faxes\\COVER.CVP\nnext line\n", "C:\\Faxes\\COVER.CVP"},
      {"with cr\r\n", "with cr"},
      {"  spaces kept  \n", "  spaces kept  "},
      {"no line end", "no line end"},
      {"\xC9t\xE9.cvp\n", "\xC9t\xE9.cvp"},
      {"\n", std::nullopt},
      {"\r\n", std::nullopt},
      {"", std::nullopt},
  };
  vcl::TOpenDialog dialog(nullptr);
  dialog.SetFilter("CoverPages (*.CVP)|*.CVP|All Files (*.*)|*.*");
  for (const Case& c : cases) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(in != nullptr && out != nullptr);
    // Written by length and not as a C string, so the bytes reach the file as they stand in the
    // table.
    std::fwrite(c.typed.data(), 1, c.typed.size(), in);
    // The question must find its input at the start, and switching from writing to reading needs a
    // repositioning call anyway.
    std::rewind(in);
    EXPECT_EQ(vcl::AskFileNameOnConsole(dialog, in, out), c.answer) << c.typed;
    // The prompt is the same for an answer and for a cancel. It lists the descriptions of the
    // filters; the "(*.CVP)" in it belongs to the description and is not the pattern.
    EXPECT_EQ(Written(out),
              "Open a file of type CoverPages (*.CVP), All Files (*.*)\n"
              "File name (empty to cancel): ");
    std::fclose(in);
    std::fclose(out);
  }
}

}  // namespace
