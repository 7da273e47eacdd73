// The package's identity: what its Windows module carries as resources (description, required
// packages, contained units, flags, palette bitmap, version block), as a table on every platform.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace faxbridge {

// Bits of the package flags word.
inline constexpr std::uint32_t pfNeverBuild = 0x00000001;      // rebuilt only on request
inline constexpr std::uint32_t pfDesignOnly = 0x00000002;      // design-time only
inline constexpr std::uint32_t pfRunOnly = 0x00000004;         // run-time only
inline constexpr std::uint32_t pfIgnoreDupUnits = 0x00000008;  // no check for units held twice
inline constexpr std::uint32_t pfProducerMask = 0x0C000000;    // the producer code (bits 26, 27)
// Where the producer code and the module kind sit in the flags word.
inline constexpr int kProducerShift = 26;
inline constexpr std::uint32_t pfModuleKindMask = 0xC0000000;  // the module kind (bits 30, 31)
// The module kind's position in the flags word.
inline constexpr int kModuleKindShift = 30;
inline constexpr std::uint32_t kPackageLibraryModule = 1;  // module kind: a package library

// A four-part version, as a version block holds it.
struct TPackageVersion {
  // The four parts, most significant first.
  std::uint16_t Major, Minor, Release, Build;
  // Equal when every part is.
  friend constexpr bool operator==(const TPackageVersion&, const TPackageVersion&) = default;
};

// A 16-colour picture: palette indices, row by row from the top, 0x00RRGGBB palette colours.
struct TPaletteBitmap {
  // The picture's size in pixels.
  static constexpr int kWidth = 16;
  static constexpr int kHeight = 16;
  // The 16 colours and the width * height palette indices.
  std::span<const std::uint32_t, 16> Palette;
  std::span<const std::uint8_t, kWidth * kHeight> Pixels;

  // The palette index at column x, row y (row 0 is the top).
  constexpr std::uint8_t Pixel(int x, int y) const { return Pixels[y * kWidth + x]; }
  // The colour at column x, row y.
  constexpr std::uint32_t Colour(int x, int y) const { return Palette[Pixel(x, y)]; }
};

// What the package module carries about itself.
struct TPackageIdentity {
  // The module's name and its description.
  std::string_view ModuleName;
  std::string_view Description;
  std::span<const std::string_view> Requires;  // required packages, in load order
  std::span<const std::string_view> Contains;  // contained units, the start-up unit last
  std::uint32_t Flags;                         // the package flags word (pf...)
  std::string_view BitmapName;                 // the palette bitmap's resource name
  // The palette bitmap.
  TPaletteBitmap Bitmap;
  // The file and product versions of the version block.
  TPackageVersion FileVersion;
  TPackageVersion ProductVersion;
  std::uint16_t Language;  // of the version block's texts
  // The code page of the version block's texts.
  std::uint16_t CodePage;
  std::string_view RegisterExport;  // the module's export of Register
};

// The package's identity, the same on every platform.
const TPackageIdentity& PackageIdentity();

}  // namespace faxbridge
