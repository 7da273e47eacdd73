// TIFF pages read by libtiff, PNG pictures written by libpng.
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "../FaxPages.h"

namespace faxbridge_cli {

// Decodes each TIFF directory into one 8-bit gray page, top row first. A page that fails throws,
// so no partial list is returned.
std::vector<GrayPage> ReadTiffPages(const std::filesystem::path& tiff) {
  // This sets libtiff's handler for the whole process; by default warnings go to standard error.
  TIFFSetWarningHandler(nullptr);
  std::unique_ptr<TIFF, void (*)(TIFF*)> file(TIFFOpen(tiff.c_str(), "r"), TIFFClose);
  if (!file) throw std::runtime_error(tiff.string() + ": not a TIFF file that can be read");
  std::vector<GrayPage> pages;
  do {
    GrayPage page;
    uint32_t width = 0, height = 0;
    TIFFGetField(file.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(file.get(), TIFFTAG_IMAGELENGTH, &height);
    // Checked before the raster is allocated: it takes 4 bytes a pixel, so even 20000 by 40000 is
    // 3.2 GB.
    if (width == 0 || height == 0 || width > 20000 || height > 40000)
      throw std::runtime_error(tiff.string() + ": page " + std::to_string(pages.size() + 1) +
                               " has no size a fax page has");
    float x = 0, y = 0;
    // TIFFGetField returns 1 only when it has a value for the tag; otherwise the GrayPage keeps
    // its own default.
    if (TIFFGetField(file.get(), TIFFTAG_XRESOLUTION, &x) == 1) page.XResolution = x;
    if (TIFFGetField(file.get(), TIFFTAG_YRESOLUTION, &y) == 1) page.YResolution = y;
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    if (TIFFReadRGBAImageOriented(file.get(), width, height, raster.data(), ORIENTATION_TOPLEFT,
                                  0) != 1)
      throw std::runtime_error(tiff.string() + ": page " + std::to_string(pages.size() + 1) +
                               " cannot be decoded");
    page.Width = width;
    page.Height = height;
    page.Pixels.resize(raster.size());
    // The weights add up to 100, so white stays 255 (25500 / 100) and pure red becomes 76 (7650 /
    // 100).
    for (size_t i = 0; i < raster.size(); ++i)
      page.Pixels[i] = static_cast<uint8_t>(
          (TIFFGetR(raster[i]) * 30 + TIFFGetG(raster[i]) * 59 + TIFFGetB(raster[i]) * 11) / 100);
    pages.push_back(std::move(page));
  } while (TIFFReadDirectory(file.get()) == 1);
  return pages;
}

void WriteGrayPng(const GrayPage& page, const std::filesystem::path& png) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(png.c_str(), "wb"), std::fclose);
  if (!out) throw std::runtime_error("cannot write " + png.string());
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = writer ? png_create_info_struct(writer) : nullptr;
  if (writer == nullptr || info == nullptr) {
    png_destroy_write_struct(&writer, nullptr);
    throw std::runtime_error("cannot write " + png.string() + ": out of memory");
  }
  // libpng reports errors by jumping back here, with setjmp returning nonzero. The jump runs no
  // destructors, so no object that needs one may be created between this point and the last png
  // call.
  if (setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, &info);
    throw std::runtime_error("cannot write " + png.string());
  }
  png_init_io(writer, out.get());
  png_set_IHDR(writer, info, page.Width, page.Height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer, info);
  for (unsigned row = 0; row < page.Height; ++row)
    png_write_row(writer, page.Pixels.data() + static_cast<size_t>(row) * page.Width);
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  // The last bytes may still sit in stdio's buffer, and unique_ptr ignores fclose's result, so a
  // full disk must be caught here.
  if (std::fflush(out.get()) != 0 || std::ferror(out.get()))
    throw std::runtime_error("cannot write " + png.string());
}

}  // namespace faxbridge_cli
