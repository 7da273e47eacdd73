// Writes an RGB picture as a compressed PNG file through the Windows Imaging Component.
#pragma once

#include <windows.h>
// after windows.h
#include <wincodec.h>

#include <vcl/win32/ComObject.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

namespace png_detail {
using vcl::win32::ComObject;
using vcl::win32::ComScope;

inline void Check(HRESULT result, const std::string& what) {
  if (FAILED(result))
    throw std::runtime_error("WritePng: " + what + " (HRESULT " +
                             std::to_string(static_cast<unsigned long>(result)) + ")");
}
}  // namespace png_detail

// pixels: 0x00RRGGBB, row by row from the top. Throws std::runtime_error when the file cannot
// be written.
inline void WritePng(const std::string& path, int width, int height,
                     const std::vector<std::uint32_t>& pixels) {
  using namespace png_detail;
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height)
    throw std::runtime_error("WritePng: the pixels do not fill " + std::to_string(width) + "x" +
                             std::to_string(height));
  std::vector<BYTE> bgr;
  bgr.reserve(pixels.size() * 3);
  for (const std::uint32_t c : pixels)
    bgr.insert(bgr.end(),
               {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16)});
  const std::string where = "cannot write " + path;
  std::wstring wide(path.size(), L'\0');
  wide.resize(
      static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                              wide.data(), static_cast<int>(wide.size()))));
  const ComScope com;
  ComObject<IWICImagingFactory> factory;
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out())),
        "the Windows Imaging Component is not there");
  ComObject<IWICStream> stream;
  Check(factory->CreateStream(stream.Out()), where);
  Check(stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE), where);
  ComObject<IWICBitmapEncoder> encoder;
  Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()), where);
  Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), where);
  ComObject<IWICBitmapFrameEncode> frame;
  ComObject<IPropertyBag2> options;
  Check(encoder->CreateNewFrame(frame.Out(), options.Out()), where);
  Check(frame->Initialize(options.Get()), where);
  Check(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)), where);
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  Check(frame->SetPixelFormat(&format), where);
  if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
    throw std::runtime_error("WritePng: the encoder takes no 24-bit colour");
  Check(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 3,
                           static_cast<UINT>(bgr.size()), bgr.data()),
        where);
  Check(frame->Commit(), where);
  Check(encoder->Commit(), where);
}

}  // namespace testing_support
