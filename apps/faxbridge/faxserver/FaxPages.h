// A received fax's pages as PNG pictures a person can look at, read and written through the
// platform's image libraries (libtiff and libpng; the Windows Imaging Component).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace faxbridge_cli {

// One page in 8-bit grey, a byte a pixel, rows top first.
struct GrayPage {
  unsigned Width = 0, Height = 0;
  double XResolution = 0, YResolution = 0;  // dots per inch; 0 when the file gives none
  std::vector<std::uint8_t> Pixels;
};

// Every page of a TIFF file. std::runtime_error naming the file when it cannot be read.
std::vector<GrayPage> ReadTiffPages(const std::filesystem::path& tiff);
// One page as a PNG file. std::runtime_error naming the file when it cannot be written.
void WriteGrayPng(const GrayPage& page, const std::filesystem::path& png);

// Writes each page of the fax as a PNG: png itself for a fax of one page, else png's name with
// "-1", "-2", ... before its extension. A page of standard resolution (about half as many lines
// an inch as dots) has each line drawn twice, so the picture keeps the page's proportions.
// Returns the files written.
std::vector<std::filesystem::path> WriteFaxPagesAsPng(const std::filesystem::path& tiff,
                                                      const std::filesystem::path& png);

}  // namespace faxbridge_cli
