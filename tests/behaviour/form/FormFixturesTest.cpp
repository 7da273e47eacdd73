// Form files that the VCL's own tools wrote: every one reads, and converts to the other form and
// back without a byte changed (line ends aside, for the text form).
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include <vcl/Classes.h>

#include "Files.h"
#include "Fixtures.h"
#include "FormBytes.h"

namespace {

using testing_support::Contents;
using testing_support::EndsLinesWithCrLf;
using testing_support::FilesIn;
using testing_support::Fill;
using testing_support::FixturesDir;
using testing_support::ReadFileBytes;
using testing_support::TConversion;
using testing_support::WithLfLineEnds;

// A folder of form files in one form, and the conversions to the other form and back.
struct FixtureFolder {
  const char* name;  // inside forms/
  TConversion there;
  TConversion back;
  bool text;  // compared with line ends aside, and written back with CR LF
};

void PrintTo(const FixtureFolder& folder, std::ostream* out) { *out << folder.name; }

// What went wrong on the way there and back; empty when the file came back as it was.
std::string RoundTripFault(const FixtureFolder& folder, const std::string& original) {
  vcl::TMemoryStream in, other, back;
  Fill(in, original);
  try {
    folder.there(in, other);
    other.SetPosition(0);
    folder.back(other, back);
  } catch (const std::exception& e) {
    return e.what();
  }
  if (in.Position() != in.Size()) return "the conversion there left bytes unread";
  if (other.Position() != other.Size()) return "the conversion back left bytes unread";
  const std::string result = Contents(back);
  if (!folder.text) {
    if (result != original) return "the bytes came back changed; as text:\n" + Contents(other);
  } else if (!EndsLinesWithCrLf(result)) {
    return "written without CR LF line ends";
  } else if (WithLfLineEnds(result) != WithLfLineEnds(original)) {
    return "the text came back changed:\n" + result;
  }
  return {};
}

class FormFixtures : public testing::TestWithParam<FixtureFolder> {};

TEST_P(FormFixtures, ConvertToTheOtherFormAndBackUnchanged) {
  const std::filesystem::path dir = FixturesDir() / "forms" / GetParam().name;
  if (!std::filesystem::is_directory(dir))
    GTEST_SKIP() << "no fixtures at " << dir.string()
                 << " (set the CMake cache path FAXBRIDGE_FIXTURES_DIR)";
  const auto files = FilesIn(dir);
  ASSERT_FALSE(files.empty()) << dir.string() << " holds no files";
  size_t roundTripped = 0;
  for (const auto& file : files) {
    const std::string fault = RoundTripFault(GetParam(), ReadFileBytes(file));
    if (fault.empty())
      ++roundTripped;
    else
      ADD_FAILURE() << file.filename().string() << ": " << fault;
  }
  RecordProperty("files", static_cast<int>(files.size()));
  RecordProperty("round_tripped", static_cast<int>(roundTripped));
  std::cout << dir.string() << ": " << files.size() << " files, " << roundTripped
            << " round-tripped\n";
}

INSTANTIATE_TEST_SUITE_P(WrittenByOtherTools, FormFixtures,
                         testing::Values(FixtureFolder{"delphi4-binary", vcl::ObjectResourceToText,
                                                       vcl::ObjectTextToResource, false},
                                         FixtureFolder{"delphi7-binary", vcl::ObjectResourceToText,
                                                       vcl::ObjectTextToResource, false},
                                         FixtureFolder{"delphi7-text", vcl::ObjectTextToBinary,
                                                       vcl::ObjectBinaryToText, true}),
                         [](const auto& folder) {
                           std::string name = folder.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
