// Writes an RGB picture as a PNG file (uncompressed deflate blocks: no library needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// pixels: 0x00RRGGBB, row by row from the top. Throws std::runtime_error when the file cannot
// be written.
void WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels);

}  // namespace testing_support
