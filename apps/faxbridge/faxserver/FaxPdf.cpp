/*
 * Puts each fax page on a PDF page of its own physical size, without decoding its strips.
 */
#include "FaxPdf.h"

#include "FaxTiff.h"
#include "PdfWriter.h"

namespace faxbridge_cli {

std::string FaxPdf(const std::string& tiff) {
  PdfWriter pdf;
  for (const FaxTiffPage& page : ReadFaxTiff(tiff)) {
    // 1728 pixels at 204 dots an inch give about 609.9 points.
    const double width = page.Width * 72.0 / page.XResolution;
    const double height = page.Length * 72.0 / page.YResolution;
    pdf.AddPage(width, height, FaxPageDrawing(page, 0, 0, width, height), pdf.AddFaxImages(page));
  }
  return pdf.Finish();
}

}  // namespace faxbridge_cli
