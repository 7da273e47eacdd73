// A document as the fax server takes it: PostScript, PDF or TIFF bytes; and the documents we lay
// out ourselves as PostScript: pages of plain text and cover pages.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hylafax {

// The kinds of document the server images for sending.
enum class DocumentFormat { PostScript, PDF, TIFF };

// A document's bytes and their kind, uploaded as they are.
struct Document {
  std::string Name;                                    // where it came from, for messages
  DocumentFormat Format = DocumentFormat::PostScript;  // what FORM tells the server
  std::string Bytes;                                   // the file's bytes, unchanged
  std::size_t Replaced = 0;  // characters of a text the page cannot show, put as '?'
};

// A file that cannot be made a document; the message names the file and why.
class DocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The protocol's name of a format, as FORM takes it: "PS", "PDF", "TIFF".
const char* FormName(DocumentFormat format);

// The format that a file's first bytes show; empty for anything else.
std::optional<DocumentFormat> SniffFormat(std::string_view firstBytes);

// The paper a document we lay out is made for, in points.
struct Paper {
  int Width = 612;   // the width; US Letter unless given
  int Height = 792;  // the height; US Letter unless given
};
// US Letter, 8.5 by 11 inches.
inline constexpr Paper kLetterPaper{612, 792};
// ISO A4, 210 by 297 mm.
inline constexpr Paper kA4Paper{595, 842};
// US Legal, 8.5 by 14 inches.
inline constexpr Paper kLegalPaper{612, 1008};

// Whether bytes are plain text of code page 1252: printable characters, tabs, line ends (CR LF,
// LF or CR) and form feeds, and at most a Ctrl-Z at the very end; not empty.
bool IsPlainText(std::string_view bytes);

// How a text file's characters that the page cannot show are taken.
struct TextOptions {
  bool ReplaceUnprintable = false;  // put '?' in their place rather than refuse the file
};

// A text file's characters as code page 1252, the page's encoding, and how many were put as '?'.
struct PageText {
  std::string Text;          // the characters as code page 1252 bytes
  std::size_t Replaced = 0;  // those put as '?'
};

// The text of a file's bytes as code page 1252: UTF-8 (with or without a byte order mark) and
// UTF-16 with a byte order mark (little or big endian) are converted; bytes that are not UTF-8
// are code page 1252 already and kept as they are. DocumentError "NAME:LINE:COLUMN: ..." (in
// characters, from 1) for a character outside code page 1252 unless the options replace it, or
// for bytes that break the encoding their mark names.
PageText PageTextOf(std::string_view name, std::string_view bytes, const TextOptions& options = {});

// Plain text of code page 1252 laid out as PostScript pages of real text: Courier 10 points on
// the paper (on US Letter 84 columns and 57 lines a page, on A4 81 and 61); tabs every 8 columns, a
// form feed starts a new page, long lines are wrapped at a space where there is one. Every
// character of the code page shows.
Document TextDocument(std::string name, std::string_view text, Paper paper = {});

// What a cover page shows; every text is code page 1252. Empty fields are left out.
struct CoverPage {
  // The labelled fields: the recipient's name, company and fax number, the sender, the subject,
  // the date and the keywords, as shown.
  std::string ToName;
  std::string ToCompany;
  std::string ToFaxNumber;
  std::string From;
  std::string Subject;
  std::string Date;
  std::string Keywords;
  std::vector<std::string> Lines;  // the message, one entry a line
  // The template the sender chose: its file name is shown small at the page's foot.
  std::string Template;
  Paper Page{};  // the paper it is laid out on
};

// A cover page as PostScript pages of real text: "FAX", the fields as labelled lines, then the
// message's lines (wrapped, continued on further pages where they need them).
Document CoverPageDocument(const CoverPage& page);

// A file as the server takes it: PostScript, PDF and TIFF as they are (known by their first
// bytes), plain text (in any encoding PageTextOf reads) laid out by TextDocument on the paper.
// DocumentError naming the file when it cannot be read, is of any other kind, or holds a
// character the page cannot show and the options do not replace.
Document ReadDocument(const std::filesystem::path& file, const TextOptions& options = {},
                      Paper paper = {});

}  // namespace hylafax
