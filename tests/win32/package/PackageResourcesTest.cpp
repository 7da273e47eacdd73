// The package module's resources, read back as any tool reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <faxbridge/PackageIdentity.h>

#include "LoadedPackage.h"
#include "PngFile.h"

namespace {

using testing_support::LoadedModule;
using testing_support::ResourceBytes;
using Bytes = std::vector<std::uint8_t>;

// The tests load faxbridge.dll through the fixture and compare its resources with values worked
// out here. PutLittleEndian and PutShortString build the expected bytes, while LittleEndian
// decodes fields found in the module. The bitmap is checked twice against the table in identity_:
// once as the stored DIB and once after GDI has loaded it, when an enlarged PNG is written as
// well.
const char* const kDescription = "WinFax Package by Ostrel Solutions";

void PutLittleEndian(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

// The length is a single byte, so text may have at most 255 characters. "Vcl40" becomes 05 56 63
// 6C 34 30.
void PutShortString(Bytes& out, const std::string& text) {
  out.push_back(std::uint8_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Goes from the highest byte down, so 28 00 00 00 gives 0x28 = 40. size may be at most 4; at()
// throws past the end.
std::uint32_t LittleEndian(const Bytes& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes.at(at + i);
  return value;
}

class PackageResources : public ::testing::Test {
 protected:
  Bytes RcData(const char* name) { return ResourceBytes(module_.Handle(), name, RT_RCDATA); }

  LoadedModule module_{"faxbridge.dll"};
  const faxbridge::TPackageIdentity& identity_ = faxbridge::PackageIdentity();
};

TEST_F(PackageResources, DescriptionIsUtf16EndedByAZeroCharacter) {
  Bytes expected;
  // A zero high byte makes valid UTF-16 only because the description is plain ASCII. Its 34
  // characters and the terminator take 70 bytes.
  for (const char* c = kDescription; *c != 0; ++c)
    expected.insert(expected.end(), {Bytes::value_type(*c), 0});
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(RcData("DESCRIPTION"), expected);
}

TEST_F(PackageResources, PackageOptionsEndWithTheDescriptionAsAShortString) {
  const Bytes options = RcData("PACKAGEOPTIONS");
  Bytes tail;
  PutShortString(tail, kDescription);
  ASSERT_GE(options.size(), tail.size());
  EXPECT_EQ(Bytes(options.end() - tail.size(), options.end()), tail);

  // Our layout: a count, then that many short strings filling the resource.
  std::size_t at = 1;
  // Each round skips a length byte and its characters: two strings of 3 and 5 characters move at
  // from 1 to 5 to 11, which must then be the exact size.
  for (int i = 0; i < options.at(0); ++i) at += 1 + options.at(at);
  EXPECT_EQ(at, options.size());
}

TEST_F(PackageResources, PackageInfoHoldsTheFlagsRequiredPackagesAndUnitsInOrder) {
  Bytes expected;
  // Two lists follow this value, each a four-byte count and then its names, so a name added below
  // needs its count raised too.
  PutLittleEndian(expected, 0x4C000001);
  PutLittleEndian(expected, 2);
  for (const char* name : {"Vclx40", "Vcl40"}) PutShortString(expected, name);
  PutLittleEndian(expected, 4);
  for (const char* name : {"faxbridge", "ShowRecu", "OvWinFax", "SysInit"})
    PutShortString(expected, name);
  EXPECT_EQ(RcData("PACKAGEINFO"), expected);
}

TEST_F(PackageResources, PaletteBitmapIsA16By16FourBitDibOfTheTablesPicture) {
  const Bytes dib = ResourceBytes(module_.Handle(), "TOVWINFAX", RT_BITMAP);
  // Header, 16 palette entries of 4 bytes and 16 rows of 8 bytes make 232. Eight bytes is a
  // multiple of four, so the rows carry no padding.
  ASSERT_EQ(dib.size(), 40u + 16 * 4 + 16 * 8);
  // BITMAPINFOHEADER
  EXPECT_EQ(LittleEndian(dib, 0, 4), 40u);
  EXPECT_EQ(LittleEndian(dib, 4, 4), 16u) << "width";
  EXPECT_EQ(LittleEndian(dib, 8, 4), 16u) << "height, bottom-up";
  EXPECT_EQ(LittleEndian(dib, 12, 2), 1u) << "planes";
  EXPECT_EQ(LittleEndian(dib, 14, 2), 4u) << "bits per pixel";
  EXPECT_EQ(LittleEndian(dib, 16, 4), std::uint32_t(BI_RGB));
  EXPECT_EQ(LittleEndian(dib, 20, 4), 128u) << "image size";
  EXPECT_EQ(LittleEndian(dib, 32, 4), 16u) << "colours used";
  const std::uint32_t standard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(LittleEndian(dib, 40 + 4 * i, 4), standard[i]) << "palette entry " << i;
  const auto& bitmap = identity_.Bitmap;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Pixels start at 40 + 64 = 104, bottom row first, and the left pixel of a pair is the high
      // nibble. For x = 5, y = 0 the byte is 104 + 120 + 2 = 226 and the pixel its low nibble.
      const std::uint8_t pair = dib.at(104 + (15 - y) * 8 + x / 2);
      EXPECT_EQ(x % 2 == 0 ? pair >> 4 : pair & 0x0F, bitmap.Pixel(x, y)) << x << "," << y;
    }
}

// Windows draws the bitmap as the table says; the picture is saved enlarged for people to see,
// beside the modules.
TEST_F(PackageResources, PaletteBitmapLoadsThroughGdiAndIsSavedEnlarged) {
  HBITMAP handle = LoadBitmapA(module_.Handle(), "TOVWINFAX");
  ASSERT_NE(handle, nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = -16;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(16 * 16);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, handle, 0, 16, pixels.data(), &info, DIB_RGB_COLORS);
  // Both handles are released before the assertion, which leaves the test when it fails.
  ReleaseDC(nullptr, screen);
  DeleteObject(handle);
  ASSERT_EQ(rows, 16);

  const int kScale = 16;
  std::vector<std::uint32_t> enlarged(16 * kScale * 16 * kScale);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The top byte of a 32-bit BI_RGB pixel carries no colour, so it is masked off.
      const std::uint32_t colour = pixels[y * 16 + x] & 0xFFFFFF;
      EXPECT_EQ(colour, identity_.Bitmap.Colour(x, y)) << x << "," << y;
      for (int dy = 0; dy < kScale; ++dy)
        for (int dx = 0; dx < kScale; ++dx)
          enlarged[(y * kScale + dy) * 16 * kScale + x * kScale + dx] = colour;
    }
  testing_support::WritePng(testing_support::ModulePath("TOVWINFAX.png"), 16 * kScale, 16 * kScale,
                            enlarged);
}

}  // namespace
