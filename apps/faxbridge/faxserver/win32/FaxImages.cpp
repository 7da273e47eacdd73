// TIFF pages read and PNG pictures written by the Windows Imaging Component.
#include <windows.h>
// after windows.h
#include <wincodec.h>

#include <vcl/win32/ComObject.h>

#include <cstdio>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "../FaxPages.h"

namespace faxbridge_cli {

namespace {

using vcl::win32::ComObject;
using vcl::win32::ComScope;

void Check(HRESULT result, const std::string& what) {
  if (FAILED(result))
    throw std::runtime_error(what + " (HRESULT 0x" + [&] {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(result));
      return std::string(hex);
    }() + ")");
}

void MakeFactory(ComObject<IWICImagingFactory>& factory) {
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out())),
        "the Windows Imaging Component is not there");
}

}  // namespace

std::vector<GrayPage> ReadTiffPages(const std::filesystem::path& tiff) {
  ComScope com;
  ComObject<IWICImagingFactory> factory;
  MakeFactory(factory);
  const std::string name = tiff.string();
  ComObject<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromFilename(tiff.wstring().c_str(), nullptr, GENERIC_READ,
                                           WICDecodeMetadataCacheOnDemand, decoder.Out()),
        name + ": not a TIFF file that can be read");
  UINT frames = 0;
  Check(decoder->GetFrameCount(&frames), name + ": its pages cannot be counted");
  std::vector<GrayPage> pages;
  for (UINT i = 0; i < frames; ++i) {
    const std::string where = name + ": page " + std::to_string(i + 1);
    ComObject<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(i, frame.Out()), where + " cannot be read");
    GrayPage page;
    UINT width = 0, height = 0;
    Check(frame->GetSize(&width, &height), where + " has no size");
    if (width == 0 || height == 0 || width > 20000 || height > 40000)
      throw std::runtime_error(where + " has no size a fax page has");
    frame->GetResolution(&page.XResolution, &page.YResolution);
    // Through 32-bit colour, which every converter takes from a fax's one bit a pixel.
    ComObject<IWICBitmapSource> colour;
    Check(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), colour.Out()),
          where + " cannot be converted");
    std::vector<BYTE> bgra(static_cast<size_t>(width) * height * 4);
    Check(colour->CopyPixels(nullptr, width * 4, static_cast<UINT>(bgra.size()), bgra.data()),
          where + " cannot be decoded");
    page.Width = width;
    page.Height = height;
    page.Pixels.resize(static_cast<size_t>(width) * height);
    for (size_t p = 0; p < page.Pixels.size(); ++p)
      page.Pixels[p] = static_cast<std::uint8_t>(
          (bgra[p * 4 + 2] * 30 + bgra[p * 4 + 1] * 59 + bgra[p * 4] * 11) / 100);
    pages.push_back(std::move(page));
  }
  if (pages.empty()) throw std::runtime_error(name + ": no pages");
  return pages;
}

void WriteGrayPng(const GrayPage& page, const std::filesystem::path& png) {
  ComScope com;
  ComObject<IWICImagingFactory> factory;
  MakeFactory(factory);
  const std::string what = "cannot write " + png.string();
  ComObject<IWICStream> stream;
  Check(factory->CreateStream(stream.Out()), what);
  Check(stream->InitializeFromFilename(png.wstring().c_str(), GENERIC_WRITE), what);
  ComObject<IWICBitmapEncoder> encoder;
  Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()), what);
  Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), what);
  ComObject<IWICBitmapFrameEncode> frame;
  ComObject<IPropertyBag2> options;
  Check(encoder->CreateNewFrame(frame.Out(), options.Out()), what);
  Check(frame->Initialize(options.Get()), what);
  Check(frame->SetSize(page.Width, page.Height), what);
  WICPixelFormatGUID format = GUID_WICPixelFormat8bppGray;
  Check(frame->SetPixelFormat(&format), what);
  if (!IsEqualGUID(format, GUID_WICPixelFormat8bppGray))
    throw std::runtime_error(what + ": the encoder takes no grey pixels");
  Check(frame->WritePixels(page.Height, page.Width, static_cast<UINT>(page.Pixels.size()),
                           const_cast<BYTE*>(page.Pixels.data())),
        what);
  Check(frame->Commit(), what);
  Check(encoder->Commit(), what);
}

}  // namespace faxbridge_cli
