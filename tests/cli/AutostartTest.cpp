// serve's Run-key entry as a command line: what it drops, what it makes absolute, how it quotes.
#include "Autostart.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using faxbridge_cli::AutostartArguments;
using faxbridge_cli::QuotedCommandLine;

std::wstring Full(const std::wstring& path) { return L"C:\\here\\" + path; }

TEST(AutostartArguments, DropsTheInstallFlagAndMakesThePathOptionsFull) {
  const std::vector<std::wstring> paths = {L"--outbox", L"--log"};
  struct Case {
    std::vector<std::wstring> given, kept;
  };
  const std::vector<Case> cases = {
      {{L"serve", L"--outbox", L"out", L"--install-autostart"},
       {L"serve", L"--outbox", L"C:\\here\\out"}},
      {{L"serve", L"--install-autostart=true", L"--log=a b.log", L"--outbox", L"o"},
       {L"serve", L"--log=C:\\here\\a b.log", L"--outbox", L"C:\\here\\o"}},
      // Not path options: as given, values that look like a path option's name or value too.
      {{L"serve", L"--user", L"outbox", L"--user=--log", L"--hylafax", L"h"},
       {L"serve", L"--user", L"outbox", L"--user=--log", L"--hylafax", L"h"}},
      // A path option last, without its value, is left to the parser.
      {{L"serve", L"--outbox"}, {L"serve", L"--outbox"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AutostartArguments(c.given, paths, Full), c.kept);
}

// Each line gives back its words as Windows' C runtime splits a command line.
TEST(QuotedCommandLine, QuotesWhatTheRuntimeWouldSplitOrUnescape) {
  struct Case {
    std::wstring word, quoted;
  };
  const std::vector<Case> cases = {
      {L"plain", L"plain"},
      {L"C:\\a\\b", L"C:\\a\\b"},  // backslashes without a quote are literal
      {L"two words", L"\"two words\""},
      {L"", L"\"\""},
      {L"tab\there", L"\"tab\there\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"C:\\dir with blank\\", L"\"C:\\dir with blank\\\\\""},  // doubled before the quote
      {L"a\\\"b", L"\"a\\\\\\\"b\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QuotedCommandLine(L"C:\\Program Files\\faxbridge\\bin\\faxbridge.exe", {c.word}),
              L"\"C:\\Program Files\\faxbridge\\bin\\faxbridge.exe\" " + c.quoted);
}

}  // namespace
