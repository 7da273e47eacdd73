// The package's identity as a table: what the Windows module carries as resources.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <faxbridge/PackageIdentity.h>

namespace {

using faxbridge::PackageIdentity;
using faxbridge::TPaletteBitmap;

// Reads the table that PackageIdentity returns and compares it with literal values: names, flag
// word, version numbers, palette and picture. The picture tests address single pixels as Colour(x,
// y), with x counting columns from the left and y counting rows from the top. Between them they
// pin the silver border, the checkered sheet, the lettering and the folded corner. Colours are
// written as 0xRRGGBB, which is why yellow is 0xFFFF00.
constexpr std::uint32_t kBlack = 0x000000, kGrey = 0x808080, kSilver = 0xC0C0C0, kYellow = 0xFFFF00,
                        kWhite = 0xFFFFFF;

// A span has no equality operator, so the names are copied into a vector that can be compared and
// printed. The views still point at the table's own text.
std::vector<std::string_view> Names(std::span<const std::string_view> names) {
  return {names.begin(), names.end()};
}

TEST(PackageIdentity, NamesTheModuleItsDescriptionRequiredPackagesAndUnits) {
  const auto& identity = PackageIdentity();
  EXPECT_EQ(identity.ModuleName, "faxbridge");
  EXPECT_EQ(identity.Description, "WinFax Package by Ostrel Solutions");
  EXPECT_EQ(Names(identity.Requires), (std::vector<std::string_view>{"Vclx40", "Vcl40"}));
  EXPECT_EQ(Names(identity.Contains),
            (std::vector<std::string_view>{"faxbridge", "ShowRecu", "OvWinFax", "SysInit"}));
  EXPECT_EQ(identity.RegisterExport, "OvWinFax_Register");
  EXPECT_EQ(identity.BitmapName, "TOVWINFAX");
}

TEST(PackageIdentity, FlagsSayNeverBuildForDesignAndRunTimeAPackageLibrary) {
  const std::uint32_t flags = PackageIdentity().Flags;
  // The word has bits 0, 26, 27 and 30 set: bit 0 is the never-build flag, bits 26 and 27 give the
  // producer value 3, and bit 30 marks the module kind.
  EXPECT_EQ(flags, 0x4C000001u);
  EXPECT_NE(flags & faxbridge::pfNeverBuild, 0u);
  // With neither the design-only nor the run-only bit set, the package serves both times.
  EXPECT_EQ(flags & faxbridge::pfDesignOnly, 0u);
  EXPECT_EQ(flags & faxbridge::pfRunOnly, 0u);
  EXPECT_EQ(flags & faxbridge::pfIgnoreDupUnits, 0u);
  EXPECT_EQ((flags & faxbridge::pfProducerMask) >> faxbridge::kProducerShift, 3u);
  EXPECT_EQ((flags & faxbridge::pfModuleKindMask) >> faxbridge::kModuleKindShift,
            faxbridge::kPackageLibraryModule);
  // The union of the flags and fields named above; what is left of the word outside it must be
  // zero.
  const std::uint32_t known = faxbridge::pfNeverBuild | faxbridge::pfDesignOnly |
                              faxbridge::pfRunOnly | faxbridge::pfIgnoreDupUnits |
                              faxbridge::pfProducerMask | faxbridge::pfModuleKindMask;
  EXPECT_EQ(flags & ~known, 0u) << "reserved bits are 0";
}

TEST(PackageIdentity, VersionIsOneInUsEnglishWithCodePage1252) {
  const auto& identity = PackageIdentity();
  EXPECT_EQ(identity.FileVersion, (faxbridge::TPackageVersion{1, 0, 0, 0}));
  EXPECT_EQ(identity.ProductVersion, (faxbridge::TPackageVersion{1, 0, 0, 0}));
  EXPECT_EQ(identity.Language, 0x0409);
  EXPECT_EQ(identity.CodePage, 1252);
}

TEST(PackageIdentity, BitmapUsesTheStandardSixteenColoursInTheirUsualOrder) {
  // Position counts as well as presence, since palette pixels select a colour by index: grey is
  // entry 7 and silver entry 8.
  const std::uint32_t standard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  const auto palette = PackageIdentity().Bitmap.Palette;
  EXPECT_EQ(std::vector<std::uint32_t>(palette.begin(), palette.end()),
            std::vector<std::uint32_t>(std::begin(standard), std::end(standard)));
}

// The picture: silver around a sheet outlined in black, its face checkered yellow and white, the
// word Fax in black on it, the lower right corner turned down in grey.
class PaletteBitmap : public ::testing::Test {
 protected:
  const TPaletteBitmap& bitmap_ = PackageIdentity().Bitmap;
  // Used for rows and columns alike, so these tests take the picture to be square.
  static constexpr int kLast = TPaletteBitmap::kWidth - 1;
};

TEST_F(PaletteBitmap, SilverSurroundsTheSheetBottomLeftPixelIncluded) {
  // By default the VCL takes the bottom-left pixel's colour as a bitmap's transparent one, so
  // silver here lets the surround disappear.
  EXPECT_EQ(bitmap_.Colour(0, kLast), kSilver);
  for (int i = 0; i <= kLast; ++i) {
    EXPECT_EQ(bitmap_.Colour(i, 0), kSilver) << "top, column " << i;
    EXPECT_EQ(bitmap_.Colour(i, kLast), kSilver) << "bottom, column " << i;
    EXPECT_EQ(bitmap_.Colour(0, i), kSilver) << "left, row " << i;
    EXPECT_EQ(bitmap_.Colour(kLast, i), kSilver) << "right, row " << i;
  }
}

TEST_F(PaletteBitmap, SheetHasABlackOutlineAndACheckeredFace) {
  for (int i = 1; i < kLast; ++i) {
    EXPECT_EQ(bitmap_.Colour(i, 1), kBlack) << "top edge, column " << i;
    EXPECT_EQ(bitmap_.Colour(1, i), kBlack) << "left edge, row " << i;
  }
  // Collects the colours met on the face, so that the comparison at the end fails on a missing
  // colour as well as on a foreign one.
  std::set<std::uint32_t> colours;
  for (int y = 2; y < kLast - 1; ++y)
    for (int x = 2; x < kLast - 1 && x + y < 25; ++x) {  // up to the turned-down corner
      const std::uint32_t c = bitmap_.Colour(x, y);
      colours.insert(c);
      // Black and grey pixels lie over the checker and are passed by. An even sum is yellow, as at
      // 2,2, and an odd one white, as at 3,2.
      if (c == kYellow || c == kWhite) {
        EXPECT_EQ(c, (x + y) % 2 == 0 ? kYellow : kWhite) << "checker at " << x << "," << y;
      }
    }
  EXPECT_EQ(colours, (std::set<std::uint32_t>{kBlack, kGrey, kYellow, kWhite}));
}

TEST_F(PaletteBitmap, FaceCarriesTheWordFaxInBlack) {
  const char* const word[] = {
      "##........",  //
      "#.........",  //
      "##..##.#.#",  //
      "#..#.#..#.",  //
      "#...##.#.#",  //
  };
  // The pattern's top left character lies at column 3, row 4, so the word covers columns 3 to 12
  // and rows 4 to 8. A dot demands a pixel that is not black.
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 10; ++col)
      EXPECT_EQ(bitmap_.Colour(3 + col, 4 + row) == kBlack, word[row][col] == '#')
          << "column " << 3 + col << ", row " << 4 + row;
}

TEST_F(PaletteBitmap, LowerRightCornerIsTurnedDownInGrey) {
  // Cut along a black diagonal, silver beyond it, grey on the sheet's side of it.
  for (int y = 11; y <= 14; ++y)
    for (int x = 11; x <= 14; ++x) {
      // The diagonal runs through 11,14 and 14,11, where the sum is 25. At 11,11 the sum is 22,
      // which gives grey; at 14,14 it is 28, which gives silver.
      const std::uint32_t expected = x + y == 25 ? kBlack : x + y > 25 ? kSilver : kGrey;
      EXPECT_EQ(bitmap_.Colour(x, y), expected) << "at " << x << "," << y;
    }
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x <= kLast; ++x) EXPECT_NE(bitmap_.Colour(x, y), kGrey) << x << "," << y;
}

}  // namespace
