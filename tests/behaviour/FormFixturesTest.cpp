// Form files that the VCL's own tools wrote: every one reads, and converts to the other form and
// back without a byte changed.
#include <gtest/gtest.h>

#include <vcl/Classes.h>

#include "Fixtures.h"

namespace {

using testing_support::Contents;
using testing_support::FilesIn;
using testing_support::Fill;
using testing_support::FixturesDir;
using testing_support::ReadFileBytes;
using testing_support::WithLfLineEnds;

// One set of fixtures: a folder under forms and the exact number of files in it, so adding or
// removing a fixture means changing its count as well.
struct Folder {
  const char* name;
  size_t files;
};

class BinaryFixtures : public testing::TestWithParam<Folder> {};

TEST_P(BinaryFixtures, ConvertToTextAndBackToTheSameBytes) {
  const auto files = FilesIn(FixturesDir() / "forms" / GetParam().name);
  // Checked first, because a missing or half-filled folder would otherwise give a short loop that
  // passes.
  ASSERT_EQ(files.size(), GetParam().files);
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string original = ReadFileBytes(file);
    vcl::TMemoryStream in, text, back;
    Fill(in, original);
    try {
      vcl::ObjectResourceToText(in, text);
      // Writing leaves the stream at its end, so it is rewound before the way back reads it.
      text.SetPosition(0);
      vcl::ObjectTextToResource(text, back);
    } catch (const std::exception& e) {
      // The failure is recorded and the loop goes on, so one unreadable form does not hide the
      // results of the rest.
      ADD_FAILURE() << e.what();
      continue;
    }
    // The reader has to use up the whole input; bytes left over at the end would mean it stopped
    // early.
    EXPECT_EQ(in.Position(), in.Size());
    // Compared inside EXPECT_TRUE so that a mismatch prints the readable text form instead of two
    // binary strings.
    EXPECT_TRUE(Contents(back) == original) << Contents(text);
  }
}

INSTANTIATE_TEST_SUITE_P(WrittenByOtherTools, BinaryFixtures,
                         testing::Values(Folder{"delphi4-binary", 322},
                                         Folder{"delphi7-binary", 201}),
                         [](const auto& folder) {
                           // Test names may not hold a hyphen, so "delphi4-binary" becomes
                           // "delphi4"; the first seven characters must stay different between
                           // folders.
                           return std::string(folder.param.name).substr(0, 7);
                         });

TEST(TextFixtures, ConvertToBinaryAndBackToTheSameText) {
  const auto files = FilesIn(FixturesDir() / "forms" / "delphi7-text");
  ASSERT_EQ(files.size(), 174u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string original = ReadFileBytes(file);
    vcl::TMemoryStream in, binary, back;
    Fill(in, original);
    try {
      vcl::ObjectTextToBinary(in, binary);
      binary.SetPosition(0);
      vcl::ObjectBinaryToText(binary, back);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_EQ(binary.Position(), binary.Size());
    const std::string text = Contents(back);
    // The first LF must directly follow a CR: in "ab\r\n" they are found at 3 and 2. Text without
    // a line end fails too, since npos + 1 wraps to 0.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "written with CR LF line ends";
    // Line ends are made alike on both sides, so a fixture stored with LF still matches while
    // other differences show.
    EXPECT_EQ(WithLfLineEnds(text), WithLfLineEnds(original));
  }
}

}  // namespace
