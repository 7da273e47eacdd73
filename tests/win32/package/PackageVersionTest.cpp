// The package module's version block, through the version API and as the raw resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LoadedPackage.h"

namespace {

using testing_support::ModulePath;

// SetUp copies the module's version block into block_, and most tests query that copy through
// VerQueryValueA: the root for the fixed numbers, VarFileInfo for the language pair, kStrings plus
// a key for a text. Such a query finds only names the caller already knows, so the last test walks
// the nodes of the raw resource itself and meets every string stored there.
const char* const kStrings = "\\StringFileInfo\\040904E4\\";

class PackageVersion : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path_.c_str(), &ignored);
    ASSERT_NE(size, 0u) << "error " << GetLastError();
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(path_.c_str(), 0, size, block_.data()));
  }

  // The value at subBlock, or nullopt when VerQueryValueA finds none.
  std::optional<std::vector<char>> Query(const std::string& subBlock) {
    void* value = nullptr;
    UINT length = 0;
    // The pointer returned leads into block_, so the bytes are copied out for the caller.
    if (!VerQueryValueA(block_.data(), subBlock.c_str(), &value, &length)) return std::nullopt;
    const char* bytes = static_cast<const char*>(value);
    return std::vector<char>(bytes, bytes + length);
  }

  std::optional<std::string> Text(const char* key) {
    auto value = Query(std::string(kStrings) + key);
    if (!value) return std::nullopt;
    return std::string(value->data(), strnlen(value->data(), value->size()));
  }

  std::string path_ = ModulePath("faxbridge.dll");
  std::vector<char> block_;
};

TEST_F(PackageVersion, FileAndProductVersionAreOneAsNumbers) {
  const auto fixed = Query("\\");
  ASSERT_TRUE(fixed.has_value());
  ASSERT_EQ(fixed->size(), sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, fixed->data(), sizeof info);
  EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
  // The high word is the first number and the low word the second, so 0x00010000 is 1.0; the zero
  // LS half adds .0.0.
  EXPECT_EQ(info.dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(info.dwFileVersionLS, 0u);
  EXPECT_EQ(info.dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(info.dwProductVersionLS, 0u);
  EXPECT_EQ(info.dwFileType, DWORD(VFT_DLL));
}

TEST_F(PackageVersion, TextsAreInUsEnglishWithCodePage1252) {
  const auto translation = Query("\\VarFileInfo\\Translation");
  ASSERT_TRUE(translation.has_value());
  ASSERT_EQ(translation->size(), 4u) << "one language";
  WORD pair[2];
  std::memcpy(pair, translation->data(), sizeof pair);
  EXPECT_EQ(pair[0], 0x0409);
  // kStrings names the same pair in hexadecimal: 0409 and 04E4, which is 1252.
  EXPECT_EQ(pair[1], 1252);
}

TEST_F(PackageVersion, VersionsAsTextAreOneAndEveryOtherTextIsEmpty) {
  EXPECT_EQ(Text("FileVersion"), "1.0.0.0");
  EXPECT_EQ(Text("ProductVersion"), "1.0.0.0");
  // A missing key reads as "(none)" and fails, so it cannot pass for an empty text.
  for (const char* key : {"CompanyName", "FileDescription", "InternalName", "LegalCopyright",
                          "LegalTrademarks", "OriginalFilename", "ProductName", "Comments"})
    EXPECT_EQ(Text(key).value_or("(none)"), "") << key;
}

// Every text of the block, walked in the resource itself: none but the two versions is set.
std::map<std::wstring, std::wstring> StringTable(const std::vector<std::uint8_t>& raw) {
  struct Node {
    std::size_t At, End;
  };
  auto word = [&](std::size_t at) { return WORD(raw.at(at) | raw.at(at + 1) << 8); };
  auto text = [&](std::size_t at, std::size_t& end) {
    std::wstring s;
    for (; word(at) != 0; at += 2) s += wchar_t(word(at));
    end = at + 2;
    return s;
  };
  auto align = [](std::size_t at) { return (at + 3) & ~std::size_t(3); };
  std::map<std::wstring, std::wstring> table;
  // VS_VERSIONINFO > StringFileInfo > string table > strings.
  std::function<void(std::size_t, int)> walk = [&](std::size_t at, int depth) {
    // A node is three words (whole length, value length, type), then the key, padding, value and
    // children. In a string node, "FileVersion" with its zero fills bytes 6 to 29, so the value
    // starts at 32.
    const std::size_t end = at + word(at);
    const WORD valueLength = word(at + 2);
    std::size_t after = 0;
    const std::wstring key = text(at + 6, after);
    std::size_t child = align(after);
    if (depth == 0) child = align(child + valueLength);  // VS_FIXEDFILEINFO
    // Passes over VarFileInfo, whose contents are not strings.
    if (depth == 1 && key != L"StringFileInfo") return;
    if (depth == 3) {
      std::size_t ignored = 0;
      // With no value, child already points past this node's data, and reading text there would
      // pick up a neighbour's bytes.
      table[key] = valueLength == 0 ? L"" : text(child, ignored);
      return;
    }
    while (child < end) {
      walk(child, depth + 1);
      // A node's length leaves out the padding behind it, so the next sibling starts at the
      // rounded-up end.
      child = align(child + word(child));
    }
  };
  walk(0, 0);
  return table;
}

TEST_F(PackageVersion, BlockHoldsNoOtherText) {
  testing_support::LoadedModule module("faxbridge.dll");
  const auto raw = testing_support::ResourceBytes(module.Handle(), MAKEINTRESOURCEA(1),
                                                  MAKEINTRESOURCEA(16));  // RT_VERSION
  const auto table = StringTable(raw);
  // An empty table would let the loop below pass without checking anything.
  ASSERT_FALSE(table.empty());
  for (const auto& [key, value] : table) {
    const bool version = key == L"FileVersion" || key == L"ProductVersion";
    EXPECT_EQ(value, version ? L"1.0.0.0" : L"") << std::string(key.begin(), key.end());
  }
}

}  // namespace
