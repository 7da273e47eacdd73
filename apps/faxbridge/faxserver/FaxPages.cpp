/*
 * Turns a fax TIFF into one PNG per page, stretching pages whose lines are coarser than their
 * dots.
 */
#include "FaxPages.h"

#include <algorithm>

namespace faxbridge_cli {

namespace {
GrayPage InProportion(GrayPage page) {
  // At 204 by 98, 98 * 1.5 = 147 is not above 204, so the lines are doubled to 196; at 204 by 196,
  // 294 is, and the page stays. An unknown resolution also leaves it alone.
  if (page.XResolution <= 0 || page.YResolution <= 0 || page.YResolution * 1.5 > page.XResolution)
    return page;
  GrayPage doubled = page;
  doubled.Height = page.Height * 2;
  doubled.YResolution = page.YResolution * 2;
  doubled.Pixels.resize(static_cast<size_t>(doubled.Width) * doubled.Height);
  for (unsigned row = 0; row < page.Height; ++row)
    for (unsigned copy = 0; copy < 2; ++copy)
      std::copy_n(
          page.Pixels.begin() + static_cast<std::ptrdiff_t>(row) * page.Width, page.Width,
          doubled.Pixels.begin() + static_cast<std::ptrdiff_t>(row * 2 + copy) * doubled.Width);
  return doubled;
}
}  // namespace

std::vector<std::filesystem::path> WriteFaxPagesAsPng(const std::filesystem::path& tiff,
                                                      const std::filesystem::path& png) {
  const std::vector<GrayPage> pages = ReadTiffPages(tiff);
  std::vector<std::filesystem::path> written;
  for (size_t i = 0; i < pages.size(); ++i) {
    std::filesystem::path name = png;
    // For three pages fax.png becomes fax-1.png to fax-3.png in the same directory.
    if (pages.size() > 1)
      name.replace_filename(png.stem().string() + "-" + std::to_string(i + 1) +
                            png.extension().string());
    WriteGrayPng(InProportion(pages[i]), name);
    written.push_back(name);
  }
  return written;
}

}  // namespace faxbridge_cli
