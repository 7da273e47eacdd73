// The pages of a fax TIFF as pixels (libtiff decodes G3 and G4), and how two pages compare.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <tiffio.h>

namespace testing_support {

struct FaxPage {
  std::uint32_t Width = 0, Length = 0;
  float YResolution = 0;           // lines per inch
  std::vector<std::uint8_t> Rows;  // Width / 8 bytes a row, a set bit black

  std::size_t RowBytes() const { return (Width + 7) / 8; }
  bool RowIsWhite(std::uint32_t row) const {
    for (std::size_t i = 0; i < RowBytes(); ++i)
      if (Rows[row * RowBytes() + i] != 0) return false;
    return true;
  }
  std::size_t BlackPixels() const {
    std::size_t black = 0;
    for (const std::uint8_t byte : Rows)
      black += static_cast<std::size_t>(__builtin_popcount(byte));
    return black;
  }
};

// Every page of the TIFF file; empty when it cannot be read.
inline std::vector<FaxPage> ReadFaxPages(const std::filesystem::path& file) {
  TIFFSetWarningHandler(nullptr);
  std::vector<FaxPage> pages;
  TIFF* tiff = TIFFOpen(file.string().c_str(), "r");
  if (tiff == nullptr) return pages;
  do {
    FaxPage page;
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE, unit = RESUNIT_INCH;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.Width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.Length);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &page.YResolution);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    if (unit == RESUNIT_CENTIMETER) page.YResolution *= 2.54f;
    const std::size_t rowBytes = page.RowBytes();
    page.Rows.assign(rowBytes * page.Length, 0);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
    for (std::uint32_t y = 0; y < page.Length; ++y) {
      if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) {
        TIFFClose(tiff);
        return {};
      }
      for (std::size_t i = 0; i < rowBytes; ++i)
        page.Rows[y * rowBytes + i] =
            photometric == PHOTOMETRIC_MINISBLACK ? static_cast<std::uint8_t>(~row[i]) : row[i];
    }
    pages.push_back(std::move(page));
  } while (TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  return pages;
}

// Where a received page differs from the page sent, below the first rows (where the sender
// stamps its tag line); empty when it does not. The receiver may end a page early where the rest
// of it is white.
inline std::string PageDifference(const FaxPage& received, const FaxPage& sent,
                                  std::uint32_t fromRow) {
  if (received.Width != sent.Width)
    return "width " + std::to_string(received.Width) + " of " + std::to_string(sent.Width);
  if (received.Length > sent.Length || received.Length <= fromRow)
    return "length " + std::to_string(received.Length) + " of " + std::to_string(sent.Length);
  const std::size_t bytes = received.RowBytes();
  for (std::uint32_t y = fromRow; y < received.Length; ++y)
    if (!std::equal(received.Rows.begin() + y * bytes, received.Rows.begin() + (y + 1) * bytes,
                    sent.Rows.begin() + y * bytes))
      return "row " + std::to_string(y);
  for (std::uint32_t y = received.Length; y < sent.Length; ++y)
    if (!sent.RowIsWhite(y)) return "row " + std::to_string(y) + " missing";
  return "";
}

}  // namespace testing_support
