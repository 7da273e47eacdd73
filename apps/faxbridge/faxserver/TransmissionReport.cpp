/*
 * Lays out one page from top to bottom and returns it as a finished PDF. PDF measures y upwards
 * from the lower edge, so y starts near the top and shrinks as the title, rule, label and value
 * rows and first-page image are appended to one content string.
 */
#include "TransmissionReport.h"

#include <algorithm>

#include "PdfWriter.h"

namespace faxbridge_cli {
namespace {

constexpr double kMargin = 56.7;      // 2 cm
constexpr double kLineHeight = 16;    // points, at 11 points a letter
constexpr double kValueColumn = 200;  // where values start, from the margin
constexpr double kImageWidth = 260;   // the first page's reduced width

std::string Text(double x, double y, double size, const std::string& text) {
  return "BT /F1 " + PdfNumber(size) + " Tf " + PdfNumber(x) + " " + PdfNumber(y) + " Td " +
         PdfString(text) + " Tj ET\n";
}

}  // namespace

std::string TransmissionReportPdf(const TransmissionReport& report) {
  PdfWriter pdf;
  const double left = kMargin;
  double y = report.PageHeight - kMargin - 18;
  std::string content = Text(left, y, 18, report.Title);
  y -= 12;
  content += "0.5 w " + PdfNumber(left) + " " + PdfNumber(y) + " m " +
             PdfNumber(report.PageWidth - kMargin) + " " + PdfNumber(y) + " l S\n";
  y -= kLineHeight + 4;
  for (const auto& [label, value] : report.Lines) {
    content += Text(left, y, 11, label);
    content += Text(left + kValueColumn, y, 11, value);
    y -= kLineHeight;
  }
  y -= kLineHeight;
  std::vector<int> images;
  if (report.FirstPage) {
    const FaxTiffPage& page = *report.FirstPage;
    // Dividing by the resolutions gives the physical size, so unequal resolutions do not distort
    // the picture. 1632 dots at 204 and 3136 lines at 196 measure 8 by 16: proportion 2, thus 520
    // points high at width 260.
    const double proportion = (page.Length / page.YResolution) / (page.Width / page.XResolution);
    double width = kImageWidth;
    double height = width * proportion;
    // Kept within the paper below the lines.
    const double room = y - 14 - kMargin;
    if (height > room && room > 0) {
      height = room;
      width = height / proportion;
    }
    content += Text(left, y, 11, "First page:");
    // y is now the frame's lower edge, since re draws upwards from the corner it is given.
    y -= 8 + height;
    images = pdf.AddFaxImages(page);
    content += FaxPageDrawing(page, left, y, width, height);
    content += "0.5 w " + PdfNumber(left) + " " + PdfNumber(y) + " " + PdfNumber(width) + " " +
               PdfNumber(height) + " re S\n";
  } else if (!report.FirstPageNote.empty()) {
    content += Text(left, y, 11, "First page: " + report.FirstPageNote);
  }
  pdf.AddPage(report.PageWidth, report.PageHeight, content, images);
  return pdf.Finish();
}

}  // namespace faxbridge_cli
