// Writes an RGB picture as a PNG file (stored deflate blocks: no library needed).
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

namespace png_detail {
using Bytes = std::vector<std::uint8_t>;

// Appends the most significant byte first, as PNG stores its integers: 258 gives 00 00 01 02. The
// cast keeps the low 8 bits of each shifted value.
inline void PutBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// Works bit by bit on the reflected polynomial, without a table, over the bytes from index from to
// the end.
inline std::uint32_t Crc32(const Bytes& bytes, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void PutChunk(Bytes& out, const char (&type)[5], const Bytes& data) {
  PutBigEndian(out, std::uint32_t(data.size()));
  // Taken after the length is written, because a chunk's CRC covers its type and data but not its
  // length.
  const std::size_t start = out.size();
  // The array's fifth element is the literal's terminating zero, which must stay out of the chunk.
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out, start));
}

// A zlib stream of stored deflate blocks.
inline Bytes Zlib(const Bytes& raw) {
  Bytes out{0x78, 0x01};
  std::size_t at = 0;
  // A stored block holds at most 65535 bytes, its length being 16 bits. 70000 bytes become a block
  // of 65535 and a last one of 4465; empty input still gets one last block, which the stream needs
  // to end.
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(std::uint8_t(n));
    out.push_back(std::uint8_t(n >> 8));
    // The length's complement follows it, also low byte first; a decoder checks one against the
    // other.
    out.push_back(std::uint8_t(~n));
    out.push_back(std::uint8_t(~n >> 8));
    out.insert(out.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  // The Adler-32 trailer covers the raw bytes, not the block headers. A single byte 1 gives a = 2
  // and b = 2, stored as 00 02 00 02.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}
}  // namespace png_detail

// pixels: 0x00RRGGBB, row by row from the top. Throws std::runtime_error when the file cannot
// be written.
inline void WritePng(const std::string& path, int width, int height,
                     const std::vector<std::uint32_t>& pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * height)
    throw std::runtime_error("WritePng: the pixels do not fill " + std::to_string(width) + "x" +
                             std::to_string(height));
  using namespace png_detail;
  Bytes header;
  PutBigEndian(header, std::uint32_t(width));
  PutBigEndian(header, std::uint32_t(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace

  Bytes raw;
  for (int y = 0; y < height; ++y) {
    // Each row takes 1 + 3 * width bytes, so a 2x2 picture gives 14 bytes before Zlib.
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pixels[std::size_t(y) * width + x];
      raw.insert(raw.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
    }
  }

  Bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", Zlib(raw));
  PutChunk(file, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  // Closing flushes the buffer, so a write that fails only then is still seen by the check below.
  out.close();
  if (!out) throw std::runtime_error("WritePng: cannot write " + path);
}

}  // namespace testing_support
