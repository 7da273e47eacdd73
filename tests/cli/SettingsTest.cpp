// The settings file reader: what it takes, and the file and line of what it refuses.
#include "Settings.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "UsageError.h"

namespace {

namespace fs = std::filesystem;
using faxbridge_cli::ReadSettings;

// The order counts: the unknown-setting error in the cases below lists these names as they stand
// here, so a change here must be made there too.
const std::vector<std::string> kKnown = {"outbox", "hylafax", "log"};

// Opening truncates, so one path can be written again for each case. The stream is a temporary,
// closed at the end of its statement, so the text is in the file before the caller reads it.
// Binary mode keeps CR LF as given.
fs::path Written(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// As Notepad writes it: a byte order mark, CR LF line ends.
TEST(Settings, TakesNamesAndValuesPassingOverCommentsAndBlankLines) {
  testing_support::ScratchFolder folder("settings");
  const auto settings = ReadSettings(Written(folder.Path() / "serve.ini",
                                             "\xEF\xBB\xBF# a comment\r\n\r\n  outbox = \"C:\\My "
                                             "Faxes\\ \"  \r\n; another\nhylafax=fax:4559\n"
                                             "log =\n"),
                                     kKnown);
  EXPECT_TRUE(settings.found);
  // The quotes go, but the space before the closing one stays, as do the backslashes. A name with
  // nothing after its equals sign is present with an empty value.
  EXPECT_EQ(settings.values,
            (std::map<std::string, std::string>{
                {"outbox", "C:\\My Faxes\\ "}, {"hylafax", "fax:4559"}, {"log", ""}}));
  // Lines count from 1, comments and blank ones included: comment, blank, outbox, comment, then
  // hylafax on 5.
  EXPECT_EQ(settings.lines.at("hylafax"), 5);
}

TEST(Settings, AMissingFileIsNoSettings) {
  testing_support::ScratchFolder folder("settings");
  const auto settings = ReadSettings(folder.Path() / "serve.ini", kKnown);
  EXPECT_FALSE(settings.found);
  EXPECT_TRUE(settings.values.empty());
}

TEST(Settings, RefusesWhatItDoesNotKnowNamingTheFileAndLine) {
  testing_support::ScratchFolder folder("settings");
  const fs::path file = folder.Path() / "serve.ini";
  struct Case {
    std::string text, error;
  };
  // Each error is what follows the file's path in the message.
  const std::vector<Case> cases = {
      {"outbox = o\npassword = secret\n",
       ":2: unknown setting \"password\" (known: outbox, hylafax, log)"},
      {"# fine\nsecret\n", ":2: not \"name = value\""},
      {"outbox = a\n\noutbox = b\n", ":3: \"outbox\" is set already, on line 1"},
      {"[serve]\n", ":1: not \"name = value\""},

  };
  for (const Case& c : cases) {
    Written(file, c.text);
    try {
      ReadSettings(file, kKnown);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.text << " was taken";
    } catch (const faxbridge_cli::UsageError& e) {
      EXPECT_EQ(std::string(e.what()), file.string() + c.error);
      // A value refused is never shown: it may be a secret.
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
  }
}

}  // namespace
