// The memory, read-only memory and file streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <vcl/Classes.h>

#include "MemoryStreams.h"

namespace {

using testing_support::AsBytes;
using testing_support::Contents;

TEST(MemoryStream, ReadsWritesAndSeeks) {
  vcl::TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  EXPECT_EQ(stream.Position(), 6);
  EXPECT_EQ(stream.Size(), 6);
  // Writing inside the stream overwrites and does not insert: "XY" replaces "cd" and the size
  // stays 6.
  stream.SetPosition(2);
  stream.WriteBuffer("XY", 2);
  EXPECT_EQ(Contents(stream), "abXYef");
  // Offsets from the end are negative to go back: 6 - 1 = 5, the place of the last byte.
  EXPECT_EQ(stream.Seek(-1, vcl::TSeekOrigin::soEnd), 5);
  char buffer[4] = {};
  // Read may deliver less than asked and returns the count, here 1 of 4 and then 0 at the end.
  // ReadBuffer insists on the full count and raises instead.
  EXPECT_EQ(stream.Read(buffer, 4), 1u);
  EXPECT_EQ(buffer[0], 'f');
  EXPECT_EQ(stream.Read(buffer, 4), 0u);
  EXPECT_THROW(stream.ReadBuffer(buffer, 1), vcl::EReadError);
  EXPECT_THROW(stream.Seek(-1, vcl::TSeekOrigin::soBeginning), vcl::EStreamError);
  stream.SetPosition(4);
  stream.WriteBuffer("1234", 4);  // over the end: overwrites, then grows
  EXPECT_EQ(Contents(stream), "abXY1234");
  stream.SetPosition(10);
  stream.WriteBuffer("Z", 1);  // past the end: the gap reads as zeros
  // The length is given because a plain literal would end at the first zero byte: 8 bytes of text,
  // 2 of gap and the Z make 11.
  EXPECT_EQ(Contents(stream), std::string("abXY1234\0\0Z", 11));
  EXPECT_EQ(stream.Position(), 11);
  // Cutting the stream below the position pulls the position back from 11 to the new end, 3.
  stream.SetSize(3);
  EXPECT_EQ(Contents(stream), "abX");
  EXPECT_EQ(stream.Position(), 3);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
}

TEST(ReadOnlyMemoryStream, ReadsTheBytesInPlaceAndRefusesWrites) {
  const std::string bytes = "form data";
  // The stream reads from the string's own storage, so the string must outlive it and must not be
  // changed meanwhile.
  vcl::TReadOnlyMemoryStream stream(AsBytes(bytes));
  EXPECT_EQ(stream.Memory(), AsBytes(bytes).data());  // not a copy
  EXPECT_EQ(stream.Size(), 9);
  stream.SetPosition(5);
  char buffer[8] = {};
  // From position 5 of 9 bytes, 4 remain.
  EXPECT_EQ(stream.Read(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "data");
  stream.SetPosition(0);
  // Both ways of writing raise; Write does not report the refusal as a count of 0. The contents
  // and the position stay as they were.
  EXPECT_THROW(stream.Write("x", 1), vcl::EStreamError);
  EXPECT_THROW(stream.WriteBuffer("x", 1), vcl::EStreamError);
  EXPECT_EQ(Contents(stream), "form data");
  EXPECT_EQ(stream.Position(), 0);
}

TEST(FileStream, KeepsWhatWasWritten) {
  const auto path = std::filesystem::temp_directory_path() / "faxbridge-streams-test.bin";
  {
    // The inner block closes the file at its end, before it is opened again below.
    vcl::TFileStream file(path.string(), vcl::fmCreate);
    file.WriteBuffer("form data", 9);
    EXPECT_EQ(file.Size(), 9);
  }
  {
    vcl::TFileStream file(path.string(), vcl::fmOpenReadWrite);
    char buffer[4] = {};
    file.ReadBuffer(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "form");
    // Reading and writing share one position. After 4 bytes read, the dash lands on the space at
    // index 4, which turns "form data" into "form-data".
    file.WriteBuffer("-", 1);
  }
  vcl::TMemoryStream copy;
  copy.LoadFromFile(path.string());
  EXPECT_EQ(Contents(copy), "form-data");
  vcl::TMemoryStream part;
  copy.SetPosition(5);
  // Copying starts at the source's current position, 5, and not at its beginning.
  EXPECT_EQ(part.CopyFrom(copy, 4), 4);
  EXPECT_EQ(Contents(part), "data");
  std::filesystem::remove(path);
  // The file has just been removed, so opening it must fail. Creation fails for another reason:
  // the directories above the new file do not exist. The two have their own exception types.
  EXPECT_THROW(vcl::TFileStream(path.string(), vcl::fmOpenRead), vcl::EFOpenError);
  EXPECT_THROW(vcl::TFileStream((path / "no" / "such").string(), vcl::fmCreate),
               vcl::EFCreateError);
}

}  // namespace
