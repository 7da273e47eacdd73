// A PDF file made with the standard library alone: numbered objects, streams, pages of text and
// fax images, and the cross-reference table that lets a reader find each.
#pragma once

#include <string>
#include <vector>

#include "FaxTiff.h"

namespace faxbridge_cli {

class PdfWriter {
 public:
  PdfWriter();

  // Adds an object (a dictionary, an array, ...) and returns its number.
  int Add(const std::string& object);
  // Adds a stream with the entries of its dictionary (without << >> and /Length) and its data.
  int AddStream(const std::string& entries, const std::string& data);
  // Adds a page of the size given in points, drawing `content` with the named images
  // (/Im0 ... as the content calls them) and, where it writes text, Helvetica as /F1.
  void AddPage(double width, double height, const std::string& content,
               const std::vector<int>& images);

  // The whole file, with the pages in the order added.
  std::string Finish();

  // The images of a fax page as its strips are encoded (CCITTFaxDecode for G3 and G4): one of
  // all its rows, or for Group 4 one a strip; drawn by the content FaxPageDrawing makes.
  std::vector<int> AddFaxImages(const FaxTiffPage& page);

 private:
  std::vector<std::string> objects_;
  std::vector<int> pages_;
  int font_ = 0;
};

// The content that draws a fax page's images (/Im0 ..., from firstImage on) into the box of width
// by height points whose lower left corner is at x, y.
std::string FaxPageDrawing(const FaxTiffPage& page, double x, double y, double width, double height,
                           int firstImage = 0);

// A number as PDF writes it: at most six decimals, no exponent.
std::string PdfNumber(double value);
// Bytes (code page 1252, as the WinAnsiEncoding of the font) as a PDF string, ( ) and \ escaped
// and control characters written in octal.
std::string PdfString(const std::string& bytes);

}  // namespace faxbridge_cli
