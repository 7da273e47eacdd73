/*
 * Builds a PDF in memory from numbered objects and writes out the table of their positions at the
 * end. Add gives an object its number, which later objects use to refer to it, so images must be
 * added before the page that draws them. AddFaxImages and FaxPageDrawing both split a page through
 * FaxImageParts, which keeps the image objects and the drawing commands in step. Finish fills in
 * the two objects reserved by the constructor and joins everything into the file.
 */
#include "PdfWriter.h"

#include <cmath>
#include <cstdio>

namespace faxbridge_cli {
namespace {

std::string Reference(int object) { return std::to_string(object) + " 0 R"; }

// The images a fax page is drawn with: the rows of its strips joined, except for Group 4, whose
// strips are each coded on their own and so become an image each.
struct FaxImagePart {
  std::uint32_t FirstRow = 0, Rows = 0;
  std::string Data;
};

// With 250 rows in strips of 100, the strips start at rows 0, 100 and 200 and the last holds 50.
// Group 4 gives three parts of 100, 100 and 50 rows; other encodings give one part of 250.
std::vector<FaxImagePart> FaxImageParts(const FaxTiffPage& page) {
  std::vector<FaxImagePart> parts;
  for (std::size_t i = 0; i < page.Strips.size(); ++i) {
    const std::uint32_t first = static_cast<std::uint32_t>(i) * page.RowsPerStrip;
    const std::uint32_t rows = std::min(page.RowsPerStrip, page.Length - first);
    if (parts.empty() || page.Compression == 4)
      parts.push_back({first, rows, page.Strips[i]});
    else {
      parts.back().Rows += rows;
      parts.back().Data += page.Strips[i];
    }
  }
  return parts;
}

}  // namespace

std::string PdfNumber(double value) {
  char text[64];
  // NaN and infinity have no form in PDF, so they become 0. The fixed six decimals guarantee a
  // point, so stripping zeros cannot damage a whole number: 100.000000 ends as 100.
  std::snprintf(text, sizeof text, "%.6f", std::isfinite(value) ? value : 0.0);
  std::string number = text;
  while (number.back() == '0') number.pop_back();
  if (number.back() == '.') number.pop_back();
  // A tiny negative value rounds to -0.000000 and would be left as "-0".
  return number == "-0" ? "0" : number;
}

std::string PdfString(const std::string& bytes) {
  std::string text = "(";
  for (const char ch : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative and fall under the control
    // character test; unsigned, they pass through unchanged.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '(' || ch == ')' || ch == '\\') {
      text += '\\';
      text += ch;
    } else if (byte < 0x20 || byte == 0x7f) {
      char octal[8];
      // Always three octal digits, so a digit that follows in the text is not read as part of the
      // escape.
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      text += octal;
    } else {
      text += ch;
    }
  }
  return text + ")";
}

PdfWriter::PdfWriter() {
  // 1: the catalog, 2: the page tree; both written by Finish.
  objects_.resize(2);
}

int PdfWriter::Add(const std::string& object) {
  objects_.push_back(object);
  // Numbers start at 1, so the new size is the number of the object just added.
  return static_cast<int>(objects_.size());
}

int PdfWriter::AddStream(const std::string& entries, const std::string& data) {
  // /Length counts the data alone, not the line break before endstream; a reader relies on it
  // because binary data may contain any bytes.
  return Add("<< " + entries + (entries.empty() ? "" : " ") + "/Length " +
             std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
}

void PdfWriter::AddPage(double width, double height, const std::string& content,
                        const std::vector<int>& images) {
  // The font is added with the first page and shared by later ones; 0 is never an object number,
  // so it marks "not yet added".
  if (font_ == 0)
    font_ =
        Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string resources = "<< /Font << /F1 " + Reference(font_) + " >>";
  if (!images.empty()) {
    resources += " /XObject <<";
    // The position in the list makes the name: images[0] is /Im0, which must match the numbers
    // FaxPageDrawing writes.
    for (std::size_t i = 0; i < images.size(); ++i)
      resources += " /Im" + std::to_string(i) + " " + Reference(images[i]);
    resources += " >>";
  }
  resources += " >>";
  const int contents = AddStream("", content);
  pages_.push_back(Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + PdfNumber(width) + " " +
                       PdfNumber(height) + "] /Resources " + resources + " /Contents " +
                       Reference(contents) + " >>"));
}

std::vector<int> PdfWriter::AddFaxImages(const FaxTiffPage& page) {
  std::vector<int> images;
  for (const FaxImagePart& part : FaxImageParts(page)) {
    const std::uint32_t rows = part.Rows;
    std::string entries = "/Type /XObject /Subtype /Image /Width " + std::to_string(page.Width) +
                          " /Height " + std::to_string(rows) +
                          " /ColorSpace /DeviceGray /BitsPerComponent 1";
    // CCITT's white runs decode to white; uncompressed bits are 0 for white (MinIsWhite). A
    // page whose 0 is black is drawn inverted either way.
    bool inverted = page.MinIsBlack;
    if (page.Compression == 1) {
      inverted = !inverted;
    } else {
      // /K selects the coding: -1 for Group 4, 1 for Group 3 with mixed one- and two-dimensional
      // rows, 0 for purely one-dimensional rows. /EndOfBlock false makes the decoder stop after
      // /Rows rather than expect an end marker.
      const int k = page.Compression == 4                          ? -1
                    : page.Compression == 3 && page.TwoDimensional ? 1
                                                                   : 0;
      const bool byteAligned = page.Compression == 2 || (page.Compression == 3 && page.FillBits);
      entries += " /Filter /CCITTFaxDecode /DecodeParms << /K " + std::to_string(k) + " /Columns " +
                 std::to_string(page.Width) + " /Rows " + std::to_string(rows) +
                 (page.Compression == 3 ? " /EndOfLine true" : "") +
                 (byteAligned ? " /EncodedByteAlign true" : "") + " /EndOfBlock false >>";
    }
    if (inverted) entries += " /Decode [1 0]";
    images.push_back(AddStream(entries, part.Data));
  }
  return images;
}

std::string FaxPageDrawing(const FaxTiffPage& page, double x, double y, double width, double height,
                           int firstImage) {
  std::string content;
  const double rowHeight = height / page.Length;
  int image = firstImage;
  for (const FaxImagePart& part : FaxImageParts(page)) {
    // PDF's y axis points up while rows count down. For 250 rows in a height of 500 at y 0, a part
    // of rows 0 to 99 is 200 high with its bottom at 300. The q and Q around each image keep its
    // scaling from affecting the next.
    const double bottom = y + height - (part.FirstRow + part.Rows) * rowHeight;
    content += "q " + PdfNumber(width) + " 0 0 " + PdfNumber(part.Rows * rowHeight) + " " +
               PdfNumber(x) + " " + PdfNumber(bottom) + " cm /Im" + std::to_string(image++) +
               " Do Q\n";
  }
  return content;
}

std::string PdfWriter::Finish() {
  objects_[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  std::string kids;
  for (const int page : pages_) kids += (kids.empty() ? "" : " ") + Reference(page);
  objects_[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>";
  // The bytes above 127 in the second line mark the file as binary for programs that transfer it.
  std::string file = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
  }
  const std::size_t xref = file.size();
  file += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[32];
    // A cross-reference entry must be exactly 20 bytes, which is why a space precedes the line
    // break. Readers find entries by multiplying.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    file += entry;
  }
  file += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return file;
}

}  // namespace faxbridge_cli
