// The form subcommands through the built program: where they write, what they refuse to read,
// and large forms the component writes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>
#include <vcl/Classes.h>

#include "CommandPeer.h"
#include "CommandRuns.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Faxbridge;
using testing_support::ReadFileBytes;
using testing_support::TestFolder;

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Creates the file or replaces its content, and closes it before returning, so a command started
// next sees all the bytes.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, links and folders included, but for the run's own output.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "stdout.txt" && name != "stderr.txt") names.push_back(name);
  }
  // A directory iterator gives names in no fixed order; sorting lets the tests compare with a
  // written list.
  std::sort(names.begin(), names.end());
  return names;
}

// form convert and form edit, each writing OUT through a new file beside it.
struct WriteCase {
  // Used as the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // True changes a value in Main.dfm in place; false converts Main.txt into a Main.dfm that does
  // not exist yet.
  bool edit;
};

class FormWrites : public testing::TestWithParam<WriteCase> {
 protected:
  // Runs the case on a copy of the test form, writing Main.dfm; its status.
  int Run(const fs::path& folder) {
    const fs::path text = folder / "Main.txt";
    // copy_file fails when the target exists, so Run can be called only once for a folder.
    fs::copy_file(FAXBRIDGE_TEST_FORM, text);
    const fs::path out = folder / "Main.dfm";
    if (!GetParam().edit)
      return Faxbridge({"form", "convert", text.string(), out.string()}, folder).status;
    // An edit needs its form in place beforehand. The copy is still text in spite of the .dfm
    // name, so the edited value can be searched for in the result.
    fs::copy_file(text, out);
    return Faxbridge({"form", "edit", out.string(), "ovWinFax1", "FaxNo", "555-99-99"}, folder)
        .status;
  }
};

// The link has the name Main.dfm.new, beside the output. The command must still succeed, by way of
// some other name, leaving both the link and the file it points to alone.
TEST_P(FormWrites, NeverFollowALinkPlantedAtTheNewFile) {
  TestFolder folder;
  const fs::path victim = folder.Path() / "victim";
  WriteBytes(victim, "keep");
  std::error_code error;
  fs::create_symlink(victim, folder.Path() / "Main.dfm.new", error);
  // Making a symbolic link can need rights the user lacks, as on Windows; the test is then
  // skipped, not failed.
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  EXPECT_EQ(Run(folder.Path()), 0);
  EXPECT_EQ(ReadFileBytes(victim), "keep");
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "Main.dfm.new"));
  const std::string written = ReadFileBytes(folder.Path() / "Main.dfm");
  // Convert turns the text form into a binary one, which starts with the byte 0xFF; edit keeps the
  // text, so the new number is readable in it.
  EXPECT_TRUE(GetParam().edit ? Holds(written, "555-99-99") : written.compare(0, 1, "\xFF") == 0);
  // The exact list also shows that no temporary file under another name stays behind.
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{"Main.dfm", "Main.dfm.new", "Main.txt", "victim"}));
}

// An ordinary file at that name is no error either: the run ends with status 0 and the file is not
// overwritten, emptied or removed.
TEST_P(FormWrites, LeaveAFileFoundAtTheNewFileAsItWas) {
  TestFolder folder;
  WriteBytes(folder.Path() / "Main.dfm.new", "another run's");
  EXPECT_EQ(Run(folder.Path()), 0);
  EXPECT_EQ(ReadFileBytes(folder.Path() / "Main.dfm.new"), "another run's");
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{"Main.dfm", "Main.dfm.new", "Main.txt"}));
}

INSTANTIATE_TEST_SUITE_P(FaxbridgeCommand, FormWrites,
                         testing::Values(WriteCase{"Convert", false}, WriteCase{"Edit", true}),
                         [](const testing::TestParamInfo<WriteCase>& p) { return p.param.name; });

TEST(FormCommand, ConvertIntoAFolderIsRefusedAndLeavesNothingBehind) {
  TestFolder folder;
  const fs::path out = folder.Path() / "out";
  fs::create_directory(out);
  const auto run = Faxbridge({"form", "convert", FAXBRIDGE_TEST_FORM, out.string()}, folder.Path());
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(Holds(run.err, out.string() + ": is a folder")) << run.err;
  // Neither a file beside the folder nor, by the next check, one inside it may remain from the
  // refused run.
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"out"});
  EXPECT_TRUE(fs::is_empty(out));
}

// What is no form file to read: each is a usage error naming the file.
TEST(FormCommand, WhatCannotBeAFormFileIsRefusedNamingIt) {
  TestFolder folder;
  const fs::path dir = folder.Path() / "forms";
  fs::create_directory(dir);
  struct Case {
    std::vector<std::string> args;
    std::string holds;
  };
  // Each case has at least three arguments, since the trace below reads args[1] and args[2], the
  // subcommand and the path.
  std::vector<Case> cases = {
      {{"form", "show", dir.string()}, dir.string() + ": is a folder, not a form file"},
      {{"form", "convert", dir.string(), (folder.Path() / "x.txt").string()},
       dir.string() + ": is a folder, not a form file"},
      {{"form", "edit", dir.string(), "ovWinFax1", "FaxNo", "1"},
       dir.string() + ": is a folder, not a form file"},
  };
#ifndef _WIN32
  // A device that never ends stops at the limit.
  cases.push_back({{"form", "show", "/dev/zero"}, "/dev/zero: the file is larger than the 32 MiB"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const auto run = Faxbridge(c.args, folder.Path());
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(Holds(run.err, c.holds)) << run.err;
    // The refusal goes to standard error alone, so redirected output stays empty.
    EXPECT_EQ(run.out, "");
  }
  // Checked after all the cases: the refused convert must not have created x.txt.
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"forms"});
}

// A cover text of 65,536 empty lines, the densest form the component writes, shows and
// converts in both forms.
TEST(FormCommand, ACoverTextOfManyEmptyLinesShowsInBothForms) {
  TestFolder folder;
  faxbridge::TovWinFax fax(nullptr);
  fax.SetName("ovWinFax1");
  for (int i = 0; i < 65536; ++i) fax.CoverPageText()->Add("");
  vcl::TMemoryStream stream;
  // Writes the component behind a resource header, as in a binary .dfm file, so the command can
  // read the stream's bytes as they are.
  stream.WriteComponentRes("TOVWINFAX", &fax);
  const fs::path dfm = folder.Path() / "Cover.dfm";
  // The length is passed along because binary data can hold zero bytes, where a plain C string
  // would end.
  WriteBytes(dfm, std::string(reinterpret_cast<const char*>(stream.Memory()),
                              static_cast<std::size_t>(stream.Size())));
  const fs::path text = folder.Path() / "Cover.txt";
  const auto convert = Faxbridge({"form", "convert", dfm.string(), text.string()}, folder.Path());
  // The steps below read Cover.txt, so the test stops here if it was not written.
  ASSERT_EQ(convert.status, 0) << convert.err;
  for (const fs::path& form : {dfm, text}) {
    SCOPED_TRACE(form.string());
    const auto show = Faxbridge({"form", "show", form.string()}, folder.Path());
    EXPECT_EQ(show.status, 0) << show.err;
    // Whichever form is read, show prints text. Only the start of the list is compared, and a
    // failure prints just 200 characters of the very long output.
    EXPECT_TRUE(Holds(show.out, "  CoverPageText.Strings = (\n    ''\n    ''\n"))
        << show.out.substr(0, 200);
  }
  const fs::path back = folder.Path() / "Back.dfm";
  const auto again = Faxbridge({"form", "convert", text.string(), back.string()}, folder.Path());
  EXPECT_EQ(again.status, 0) << again.err;
  // From binary to text and back must give the same bytes, so a lost or added empty line would
  // show here.
  EXPECT_EQ(ReadFileBytes(back), ReadFileBytes(dfm));
}

}  // namespace
