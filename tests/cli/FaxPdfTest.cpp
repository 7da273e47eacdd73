// A fax TIFF as one PDF (FaxPdf, FaxTiff), on its own: every way a fax TIFF may hold its pages
// (Group 3 1-D and 2-D, with fill bits, Group 4, uncompressed; either bit order; one strip or
// many; 0 as white or as black) gives pages whose images decode, in poppler, to the TIFF's own
// pixels as libtiff reads them, at the fax's size. Files that are no fax TIFF are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "FaxPdf.h"
#include "FaxTiff.h"
#include "Files.h"
#include "ScratchFolder.h"

#ifdef FAXBRIDGE_POPPLER_CHECKS
#include "FaxImage.h"
#include "RunProgram.h"
#endif

namespace {

using faxbridge_cli::FaxPdf;
using faxbridge_cli::ReadFaxTiff;

// A little-endian TIFF of one page from its tags (tag, type, count, value or offset) and data.
struct Tag {
  std::uint16_t Id, Type;
  std::uint32_t Count, Value;
};
std::string TiffOf(const std::vector<Tag>& tags, const std::string& data, std::uint32_t next = 0) {
  std::string bytes = "II*";
  bytes += '\0';
  const auto put = [&](std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(8 + data.size(), 4);  // the directory follows the data
  bytes += data;
  put(tags.size(), 2);
  for (const Tag& tag : tags) {
    put(tag.Id, 2);
    put(tag.Type, 2);
    put(tag.Count, 4);
    put(tag.Value, 4);
  }
  put(next, 4);
  return bytes;
}

// One uncompressed page of 16 by 2 pixels, with these tags changed.
std::string SmallPage(std::vector<Tag> changed = {}) {
  const std::string data("\xff\x00\x0f\xf0", 4);
  std::vector<Tag> tags = {{256, 3, 1, 16}, {257, 3, 1, 2}, {258, 3, 1, 1},
                           {259, 3, 1, 1},  {262, 3, 1, 0}, {273, 4, 1, 8},
                           {277, 3, 1, 1},  {278, 3, 1, 2}, {279, 4, 1, 4}};
  for (const Tag& tag : changed) {
    bool found = false;
    for (Tag& t : tags)
      if (t.Id == tag.Id) t = tag, found = true;
    if (!found) tags.push_back(tag);
  }
  return TiffOf(tags, data);
}

TEST(FaxPdf, APageIsOfItsPixelsOverItsResolutionWithItsDataAsItIs) {
  const std::string tiff = SmallPage();
  const auto pages = ReadFaxTiff(tiff);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Width, 16u);
  EXPECT_EQ(pages[0].Length, 2u);
  // No resolution given: a fax's fine one.
  EXPECT_EQ(pages[0].XResolution, 204);
  EXPECT_EQ(pages[0].YResolution, 196);
  const std::string pdf = FaxPdf(tiff);
  EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.4");
  EXPECT_NE(pdf.find("/MediaBox [0 0 5.647059 0.734694]"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find(std::string("stream\n\xff\x00\x0f\xf0\nendstream", 21)), std::string::npos);
  // 0 is white in the TIFF, black in DeviceGray.
  EXPECT_NE(pdf.find("/Decode [1 0]"), std::string::npos);
  EXPECT_EQ(FaxPdf(SmallPage({{262, 3, 1, 1}})).find("/Decode"), std::string::npos);
  // The cross-reference table points at each object.
  const std::size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  for (std::size_t entry = pdf.find("\n", pdf.find("\n", xref + 5) + 1) + 1, object = 1;
       pdf.compare(entry, 7, "trailer") != 0; entry += 20, ++object) {
    const std::size_t at = std::stoul(pdf.substr(entry, 10));
    EXPECT_EQ(pdf.compare(at, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"),
              0)
        << "object " << object;
  }
}

TEST(FaxPdf, WhatIsNoFaxTiffIsRefusedWithWhatIsWrong) {
  const std::string page = SmallPage();
  std::string looping = page;
  looping.replace(looping.size() - 4, 4, std::string("\x0c\x00\x00\x00", 4));  // next: itself
  const struct {
    std::string bytes;
    const char* what;
  } cases[] = {
      {"", "shorter than a TIFF header"},
      {"GIF89a, a picture", "byte order"},
      {page.substr(0, page.size() - 20), "cut short"},
      {SmallPage({{258, 3, 1, 8}}), "more than one bit"},
      {SmallPage({{259, 3, 1, 5}}), "compression 5"},
      {SmallPage({{256, 3, 1, 0}}), "a page of 0 by 2"},
      {SmallPage({{273, 4, 1, 4000}}), "cut short"},
      {SmallPage({{278, 3, 1, 1}}), "strips do not cover"},
      {looping, "loop"},
  };
  for (const auto& c : cases) {
    try {
      FaxPdf(c.bytes);
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.what), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

#ifdef FAXBRIDGE_POPPLER_CHECKS
TEST(FaxPdf, EveryWayOfHoldingAFaxDecodesToItsPixels) {
  using testing_support::RunProgram;
  const testing_support::ScratchFolder folder("fax-pdf");
  const auto& dir = folder.Path();
  testing_support::WriteFileBytes(dir / "fax.ps",
                                  "%!PS\n/Helvetica findfont 40 scalefont setfont\n"
                                  "72 600 moveto (First page) show showpage\n"
                                  "72 300 moveto (Second page) show showpage\n");
  ASSERT_EQ(RunProgram("/usr/bin/gs",
                       {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=tiffg3", "-r204x98",
                        "-sOutputFile=" + (dir / "fax.tif").string(), (dir / "fax.ps").string()},
                       dir)
                .status,
            0);
  const struct {
    const char* name;
    std::vector<std::string> tiffcp;  // its options
    bool minIsBlack;                  // the photometric tag turned to 0 as black
  } cases[] = {
      {"g3 1-D", {"-c", "g3:1d"}, false},
      {"g3 2-D", {"-c", "g3:2d"}, false},
      {"g3 2-D fill bits", {"-c", "g3:2d:fill"}, false},
      {"g3 lsb first", {"-c", "g3:2d", "-f", "lsb2msb"}, false},
      {"g3 strips of 50 rows", {"-c", "g3:2d", "-r", "50"}, false},
      {"g4", {"-c", "g4"}, false},
      {"g4 lsb first, strips of 64 rows", {"-c", "g4", "-f", "lsb2msb", "-r", "64"}, false},
      {"uncompressed", {"-c", "none"}, false},
      {"g4, 0 as black", {"-c", "g4"}, true},
  };
  for (const auto& c : cases) {
    const auto tiff = dir / "case.tif";
    std::filesystem::remove(tiff);
    std::vector<std::string> args = c.tiffcp;
    args.push_back((dir / "fax.tif").string());
    args.push_back(tiff.string());
    ASSERT_EQ(RunProgram("/usr/bin/tiffcp", args, dir).status, 0) << c.name;
    if (c.minIsBlack) {
      ASSERT_EQ(
          RunProgram("/usr/bin/tiffset", {"-d", "0", "-s", "262", "1", tiff.string()}, dir).status,
          0);
      ASSERT_EQ(
          RunProgram("/usr/bin/tiffset", {"-d", "1", "-s", "262", "1", tiff.string()}, dir).status,
          0);
    }
    const auto pages = testing_support::ReadFaxPages(tiff);
    ASSERT_EQ(pages.size(), 2u) << c.name;
    const auto pdf = dir / "case.pdf";
    testing_support::WriteFileBytes(pdf, FaxPdf(testing_support::ReadFileBytes(tiff)));
    for (const auto& old : testing_support::FileNamesIn(dir))
      if (old.starts_with("image-")) std::filesystem::remove(dir / old);
    const auto run = RunProgram(
        "/usr/bin/pdftoppm",
        {"-mono", "-rx", "204", "-ry", "98", pdf.string(), (dir / "shown").string()}, dir);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    // Each page's images, one under the other, are the page's rows.
    ASSERT_EQ(
        RunProgram("/usr/bin/pdfimages", {pdf.string(), (dir / "image").string()}, dir).status, 0);
    std::vector<std::string> images;
    for (const auto& name : testing_support::FileNamesIn(dir))
      if (name.starts_with("image-")) images.push_back(name);
    std::sort(images.begin(), images.end());
    std::size_t image = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      std::vector<std::uint8_t> rows;
      while (rows.size() < pages[p].Rows.size() && image < images.size()) {
        const std::string pbm = testing_support::ReadFileBytes(dir / images[image++]);
        // "P4\nW H\n", then the rows.
        const std::size_t start = pbm.find('\n', pbm.find('\n') + 1) + 1;
        rows.insert(rows.end(), pbm.begin() + static_cast<std::ptrdiff_t>(start), pbm.end());
      }
      EXPECT_TRUE(rows == pages[p].Rows) << c.name << ": page " << p + 1;
    }
    EXPECT_EQ(image, images.size()) << c.name;
  }
}
#endif

}  // namespace
