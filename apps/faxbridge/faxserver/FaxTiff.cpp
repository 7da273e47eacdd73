/*
 * Parses a fax TIFF held in memory into pages whose strips stay encoded. ReadFaxTiff follows the
 * chain of image directories from the header and has ReadPage turn each into a page, while
 * TiffBytes does the reading with byte order and bounds applied. The set of visited offsets and
 * the running total of strip bytes span the whole file, which bounds the work a malformed file can
 * cause. Whatever does not fit ends in Bad, so a caller gets the full list of pages or an
 * exception.
 */
#include "FaxTiff.h"

#include <set>
#include <stdexcept>

namespace faxbridge_cli {
namespace {

constexpr std::size_t kMaxPages = 10000;
constexpr std::uint32_t kMaxSide = 1u << 17;  // pixels or rows of a page

[[noreturn]] void Bad(const std::string& what) {
  throw std::runtime_error("not a fax TIFF: " + what);
}

// Keeps a reference to the bytes, not a copy, so the string must outlive it. The constructor fixes
// the byte order before the first U16, whose result depends on it.
class TiffBytes {
 public:
  explicit TiffBytes(const std::string& bytes) : bytes_(bytes) {
    if (bytes.size() < 8) Bad("shorter than a TIFF header");
    if (bytes.compare(0, 2, "II") == 0)
      little_ = true;
    else if (bytes.compare(0, 2, "MM") == 0)
      little_ = false;
    else
      Bad("no TIFF byte order mark");
    if (U16(2) != 42) Bad("no TIFF version 42");
  }
  std::size_t Size() const { return bytes_.size(); }
  void Need(std::uint64_t at, std::uint64_t length) const {
    // Subtracting after the first test avoids the overflow that at + length could have. With 10
    // bytes, a read of 4 at 8 fails because 4 exceeds 10 - 8 = 2.
    if (at > bytes_.size() || length > bytes_.size() - at) Bad("cut short");
  }
  std::uint32_t U8(std::uint64_t at) const {
    Need(at, 1);
    return static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at)]);
  }
  std::uint32_t U16(std::uint64_t at) const {
    Need(at, 2);
    const std::uint32_t a = U8(at), b = U8(at + 1);
    // The bytes 2A 00 read as 42 in an II file, and 00 2A as 42 in an MM file.
    return little_ ? a | b << 8 : a << 8 | b;
  }
  std::uint32_t U32(std::uint64_t at) const {
    Need(at, 4);
    const std::uint32_t a = U16(at), b = U16(at + 2);
    return little_ ? a | b << 16 : a << 16 | b;
  }
  std::string Slice(std::uint64_t at, std::uint64_t length) const {
    Need(at, length);
    return bytes_.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
  }

 private:
  const std::string& bytes_;
  bool little_ = true;
};

// One entry of an image file directory.
struct Entry {
  std::uint32_t Tag = 0, Type = 0, Count = 0;
  std::uint64_t At = 0;  // where its values are (in the entry when they fit)
};

std::uint32_t TypeSize(std::uint32_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:
    case 7:
      return 1;
    case 3:  // SHORT
    case 8:
      return 2;
    case 4:  // LONG
    case 9:
    case 11:
      return 4;
    case 5:  // RATIONAL
    case 10:
    case 12:
      return 8;
    default:
      // An unknown type has size 0; ReadPage then skips the range check, and Value refuses the
      // type should a needed tag carry it.
      return 0;
  }
}

// The i-th integer value of an entry (BYTE, SHORT or LONG).
std::uint32_t Value(const TiffBytes& tiff, const Entry& entry, std::uint32_t i = 0) {
  // ReadPage range-checked Count values when it read the entry, so an index below Count stays
  // inside the file.
  if (i >= entry.Count) Bad("tag " + std::to_string(entry.Tag) + " has too few values");
  switch (entry.Type) {
    case 1:
      return tiff.U8(entry.At + i);
    case 3:
      return tiff.U16(entry.At + 2ull * i);
    case 4:
      return tiff.U32(entry.At + 4ull * i);
    default:
      Bad("tag " + std::to_string(entry.Tag) + " is not an integer");
  }
}

double Rational(const TiffBytes& tiff, const Entry& entry) {
  // Integer resolutions are accepted too. A zero denominator yields 0, which ReadPage treats as no
  // resolution given.
  if (entry.Type != 5 || entry.Count < 1) return Value(tiff, entry);
  const std::uint32_t denominator = tiff.U32(entry.At + 4);
  return denominator == 0 ? 0 : static_cast<double>(tiff.U32(entry.At)) / denominator;
}

// `copied` counts the strip bytes taken so far: more than the file holds means strips shared
// between pages or overlapping, which no fax writer makes and which could make much of little.
FaxTiffPage ReadPage(const TiffBytes& tiff, std::uint64_t ifd, std::uint64_t& next,
                     std::uint64_t& copied) {
  const std::uint32_t count = tiff.U16(ifd);
  // A directory is a 2-byte count, 12 bytes an entry and a 4-byte offset of the next one; three
  // entries need 3 * 12 + 4 = 40 bytes after the count.
  tiff.Need(ifd + 2, 12ull * count + 4);
  const Entry* offsets = nullptr;
  const Entry* byteCounts = nullptr;
  // Sized once and never grown, since offsets and byteCounts point into it until the strips are
  // read.
  std::vector<Entry> entries(count);
  FaxTiffPage page;
  // These values hold for tags the page leaves out: one bit, one sample, inches, highest bit
  // first.
  std::uint32_t bits = 1, samples = 1, unit = 2, fillOrder = 1, t4 = 0;
  double xResolution = 0, yResolution = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at = ifd + 2 + 12ull * i;
    Entry& entry = entries[i];
    entry.Tag = tiff.U16(at);
    entry.Type = tiff.U16(at + 2);
    entry.Count = tiff.U32(at + 4);
    const std::uint64_t size = static_cast<std::uint64_t>(TypeSize(entry.Type)) * entry.Count;
    // Values of up to 4 bytes sit in the entry itself, longer ones at the offset it holds: two
    // SHORTs (4 bytes) are inline, three (6 bytes) are not.
    entry.At = size <= 4 ? at + 8 : tiff.U32(at + 8);
    if (TypeSize(entry.Type) != 0) tiff.Need(entry.At, size);
    switch (entry.Tag) {
      case 256:
        page.Width = Value(tiff, entry);
        break;
      case 257:
        page.Length = Value(tiff, entry);
        break;
      case 258:
        bits = Value(tiff, entry);
        break;
      case 259:
        page.Compression = static_cast<int>(Value(tiff, entry));
        break;
      case 262:
        page.MinIsBlack = Value(tiff, entry) == 1;
        break;
      case 266:
        fillOrder = Value(tiff, entry);
        break;
      case 273:
        offsets = &entry;
        break;
      case 277:
        samples = Value(tiff, entry);
        break;
      case 278:
        page.RowsPerStrip = Value(tiff, entry);
        break;
      case 279:
        byteCounts = &entry;
        break;
      case 282:
        xResolution = Rational(tiff, entry);
        break;
      case 283:
        yResolution = Rational(tiff, entry);
        break;
      case 292:
        t4 = Value(tiff, entry);
        break;
      case 296:
        unit = Value(tiff, entry);
        break;
      default:
        break;
    }
  }
  next = tiff.U32(ifd + 2 + 12ull * count);
  if (page.Width == 0 || page.Length == 0 || page.Width > kMaxSide || page.Length > kMaxSide)
    Bad("a page of " + std::to_string(page.Width) + " by " + std::to_string(page.Length) +
        " pixels");
  if (bits != 1 || samples != 1) Bad("a page of more than one bit a pixel");
  if (page.Compression < 1 || page.Compression > 4)
    Bad("a page compressed otherwise than G3, G4 or not at all (compression " +
        std::to_string(page.Compression) + ")");
  if (offsets == nullptr || byteCounts == nullptr || offsets->Count != byteCounts->Count ||
      offsets->Count == 0)
    Bad("a page without its strips");
  // A missing or oversized value means one strip holds the whole page. The strip count below
  // rounds up: 1100 rows at 500 a strip give (1100 + 499) / 500 = 3.
  if (page.RowsPerStrip == 0 || page.RowsPerStrip > page.Length) page.RowsPerStrip = page.Length;
  const std::uint64_t strips =
      (static_cast<std::uint64_t>(page.Length) + page.RowsPerStrip - 1) / page.RowsPerStrip;
  if (offsets->Count != strips) Bad("a page whose strips do not cover its rows");
  page.TwoDimensional = (t4 & 1) != 0;
  page.FillBits = (t4 & 4) != 0;
  // Centimetres made inches; a file without a unit or resolution gets a fax's usual one.
  const double perInch = unit == 3 ? 2.54 : 1;
  // 77 lines a centimetre become 77 * 2.54 = 195.58 an inch. Unit 1 means no absolute unit, so the
  // stored number is dropped. Both results are above zero, which FaxPdf relies on when it divides
  // by them.
  page.XResolution = unit == 1 || xResolution <= 0 ? 204 : xResolution * perInch;
  page.YResolution = unit == 1 || yResolution <= 0 ? 196 : yResolution * perInch;
  for (std::uint32_t i = 0; i < offsets->Count; ++i) {
    const std::uint32_t length = Value(tiff, *byteCounts, i);
    copied += length;
    // Checked before the strip is copied: in a 1000-byte file, a second page naming the same
    // 600-byte strip brings the total to 1200 and stops here.
    if (copied > tiff.Size()) Bad("strips that overlap");
    std::string strip = tiff.Slice(Value(tiff, *offsets, i), length);
    // Fill order 2 stores the lowest bit first, so each byte is mirrored by swapping halves, then
    // pairs, then neighbours: 0x01 becomes 0x10, 0x40, 0x80.
    if (fillOrder == 2)
      for (char& byte : strip) {
        auto b = static_cast<unsigned char>(byte);
        b = static_cast<unsigned char>((b & 0xf0) >> 4 | (b & 0x0f) << 4);
        b = static_cast<unsigned char>((b & 0xcc) >> 2 | (b & 0x33) << 2);
        b = static_cast<unsigned char>((b & 0xaa) >> 1 | (b & 0x55) << 1);
        byte = static_cast<char>(b);
      }
    page.Strips.push_back(std::move(strip));
  }
  return page;
}

}  // namespace

std::vector<FaxTiffPage> ReadFaxTiff(const std::string& bytes) {
  const TiffBytes tiff(bytes);
  std::vector<FaxTiffPage> pages;
  std::set<std::uint64_t> seen;
  std::uint64_t copied = 0;
  for (std::uint64_t ifd = tiff.U32(4); ifd != 0;) {
    // A directory offset seen twice would make the chain endless.
    if (!seen.insert(ifd).second) Bad("its pages form a loop");
    if (pages.size() == kMaxPages) Bad("more than " + std::to_string(kMaxPages) + " pages");
    std::uint64_t next = 0;
    pages.push_back(ReadPage(tiff, ifd, next, copied));
    ifd = next;
  }
  // Reached when the header's first offset is 0; callers can count on at least one page.
  if (pages.empty()) Bad("no pages");
  return pages;
}

}  // namespace faxbridge_cli
