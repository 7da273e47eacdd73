// The pages of a fax TIFF as they are encoded (their strips of G3, G4 or uncompressed bits), read
// with no image library, so that they can go into a PDF as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace faxbridge_cli {

// One page: its size, resolution and encoded strips.
struct FaxTiffPage {
  std::uint32_t Width = 0, Length = 0;      // pixels, rows
  double XResolution = 0, YResolution = 0;  // dots per inch
  // 1 uncompressed, 2 CCITT modified Huffman (byte-aligned rows), 3 Group 3, 4 Group 4.
  int Compression = 1;
  bool TwoDimensional = false;  // Group 3 with 2-D lines (T4Options bit 0)
  bool FillBits = false;        // Group 3 with each line's EOL ending on a byte (T4Options bit 2)
  bool MinIsBlack = false;      // a 0 bit is black (PhotometricInterpretation 1)
  std::uint32_t RowsPerStrip = 0;
  std::vector<std::string> Strips;  // each strip's bytes, the first bit of a byte its highest
};

// Every page of the file, in order. std::runtime_error saying what is wrong with a file that is
// no TIFF, that is cut short, or whose pages are not one-bit fax pages.
std::vector<FaxTiffPage> ReadFaxTiff(const std::string& bytes);

}  // namespace faxbridge_cli
