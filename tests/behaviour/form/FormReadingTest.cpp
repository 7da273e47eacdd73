// Reading forms: text in other writers' conventions, and malformed input in either form, which
// gives an error naming its place, never a crash or a read past the end.
#include <gtest/gtest.h>

#include <vcl/Classes.h>

#include "ExpectedError.h"
#include "FormBytes.h"

namespace {

using testing_support::BinaryToText;
using testing_support::Fill;
using testing_support::Holds;
using testing_support::HoldsAll;
using testing_support::kEnd;
using testing_support::LittleEndian;
using testing_support::MessageOf;
using testing_support::OneProperty;
using testing_support::ResourceHeader;
using testing_support::Short;
using testing_support::TextToBinary;

// As our writer lays it out.
const std::string kOurs =
    "object Form1: TForm1\r\n"
    "  Caption = 'Hello, world'\r\n"
    "  Left = 255\r\n"
    "  Items.Strings = (\r\n"
    "    'one'\r\n"
    "    'two')\r\n"
    "  Font.Style = [fsBold, fsItalic]\r\n"
    "  Data = {0A0B0C}\r\n"
    "  Columns = <\r\n"
    "    item\r\n"
    "      Width = 10\r\n"
    "    end\r\n"
    "    item [3]\r\n"
    "    end>\r\n"
    "  OnClick = Form1Click\r\n"
    "  object Button1: TButton [2]\r\n"
    "    Visible = False\r\n"
    "  end\r\n"
    "  inherited Label1: TLabel\r\n"
    "  end\r\n"
    "  inline Frame1: TFrame1\r\n"
    "  end\r\n"
    "  object TTimer\r\n"
    "  end\r\n"
    "end\r\n";

// Each variant is compared as binary, where line ends, indentation and the letter case of keywords
// leave no trace.
TEST(TextForm, OtherWritersConventionsRead) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Dropping CR from CR LF leaves LF line ends, and dropping LF leaves CR ones.
  std::string lf, cr;
  for (char c : kOurs) {
    if (c != '\r') lf += c;
    if (c != '\n') cr += c;
  }
  // In the continued string, #44 is a comma and #$6F is the letter o, so the pieces join to Hello,
  // world. $FF is the 255 of kOurs, and the rest of that case is cut from kOurs itself. Properties
  // and children must keep the order of kOurs, since the bytes follow it.
  const Case cases[] = {
      {"LF line ends", lf},
      {"CR line ends", cr},
      {"tabs, other indentation and blank lines",
       "object Form1: TForm1\n\n\tCaption = 'Hello, world'\n      Left = 255\n"
       "\tItems.Strings = (\n'one'\n\t\t\t'two'\n)\n Font.Style = [fsBold, fsItalic]\n"
       "Data = {0A0B0C}\nColumns = <\n\titem\n\t\tWidth = 10\n\tend\n\titem [3]\n\tend>\n"
       "\tOnClick = Form1Click\n\tobject Button1: TButton [2]\n\t\tVisible = False\n\tend\n"
       "\tinherited Label1: TLabel\n\tend\n\tinline Frame1: TFrame1\n\tend\n"
       "\tobject TTimer\n\tend\nend\n"},
      {"continued strings and character codes",
       "object Form1: TForm1\n  Caption = \n    'Hello' +\n    #44' w'#$6F + 'rld'\n  Left = 255\n"
       "  Items.Strings = ('one' 'two')\n  Font.Style = [ fsBold ,fsItalic ]\n"
       "  Data = {\n    0A 0B\n    0c }\n  Columns = <item Width = 10 end item[3] end>\n"
       "  OnClick = Form1Click\n  object Button1 : TButton[2]\n    Visible = false\n  End\n"
       "  INHERITED Label1: TLabel\n  END\n  Inline Frame1: TFrame1\n  end\n"
       "  object TTimer\n  end\nend"},
      {"a hexadecimal integer",
       "object Form1: TForm1\r\n  Caption = 'Hello, world'\r\n  Left = $FF\r\n" +
           kOurs.substr(kOurs.find("  Items"))},
  };
  const std::string expected = TextToBinary(kOurs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextToBinary(c.text), expected);
  }
  // So far only bytes were compared; this holds the writer to its own layout, character for
  // character, with the positions [2] and [3].
  EXPECT_EQ(BinaryToText(expected), kOurs);
  // Keywords in any case, no spaces.
  EXPECT_EQ(TextToBinary("OBJECT Form1:TForm1\nCaption='Hello, world'\nEND"),
            TextToBinary("object Form1: TForm1\n  Caption = 'Hello, world'\nend\n"));
}

// Lines and columns count from 1, and a missing token is reported at the one found in its stead:
// in "  Left 5" that is the 5, in column 8.
TEST(TextForm, ErrorsNameTheLineAndColumn) {
  struct Case {
    std::string text;
    std::string place;
    std::string what;
  };
  const std::string head = "object Form1: TForm1\n";
  std::string deep = head + "  P = ";
  for (int i = 0; i < 300; ++i) deep += "(";
  const Case cases[] = {
      {"", "line 1, column 1", "expected object, inherited or inline, found the end"},
      {"objekt Form1: TForm1\nend\n", "line 1, column 1", "expected object, inherited or inline"},
      {head + "  Left 5\nend\n", "line 2, column 8", "expected '=', found the number 5"},
      {head + "  Caption = 'abc\nend\n", "line 2, column 13", "does not end on its line"},
      {head + "  Left = 5\n", "line 3, column 1", "expected a property, an object or end"},
      {head + "end\nend\n", "line 3, column 1", "text follows the end of the form"},
      {head + "  Left = 12x\nend\n", "line 2, column 10", "invalid number"},
      {head + "  Left = 99999999999999999999\nend\n", "line 2, column 10", "64 bits"},
      {head + "  Left = 1E99999\nend\n", "line 2, column 10", "out of range"},
      {head + "  Caption = 'a'#70000\nend\n", "line 2, column 16", "beyond 65535"},
      {head + "  Caption = 'a' +\n  5\nend\n", "line 3, column 3", "expected a string after +"},
      {head + "  Data = {0A0B0}\nend\n", "line 2, column 11", "odd number of hexadecimal"},
      {head + "  Data = {0A0B\n  xyz\nend\n", "line 3, column 3",
       "expected hexadecimal digits or }"},
      {head + "  Items = (1 2\nend\n", "line 4, column 1", "expected ')', found the end"},
      {head + "  Items = (Null)\nend\n", "line 2, column 12", "Null cannot be an item of a list"},
      {head + "  Font.Style = [fsBold,]\nend\n", "line 2, column 24", "expected a set element"},
      {head + "  Cols = <\n    item\n      Width = 1\n  >\nend\n", "line 5, column 3",
       "expected a property or end, found '>'"},
      {head + "  Left = @\nend\n", "line 2, column 10", "unexpected character @"},
      {head + "  object Button1: TButton [x]\n  end\nend\n", "line 2, column 28",
       "expected an integer"},
      {deep, "line 2", "nest too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    const std::string error = MessageOf<vcl::EParserError>([&] { TextToBinary(c.text); });
    EXPECT_TRUE(HoldsAll(error, {c.place, c.what}));
  }
}

// The binary form holds a name in at most 255 bytes, so the text may hold no longer one: a form
// that reads can always be saved.
TEST(TextForm, NamesAndIdentifiersHoldAtMost255Characters) {
  struct Case {
    const char* name;
    std::string (*text)(const std::string& name);
    size_t fits;  // the longest name that fits, with what the text puts before it
    std::string place;
  };
  // A dotted property name is stored as one string, so "Font." uses 5 of the 255 bytes and leaves
  // 250. Its error is placed where the whole name starts, in column 3.
  const Case cases[] = {
      {"object name", [](const std::string& n) { return "object " + n + ": TA\nend\n"; }, 255,
       "line 1, column 8"},
      {"class name", [](const std::string& n) { return "object A: " + n + "\nend\n"; }, 255,
       "line 1, column 11"},
      {"property name",
       [](const std::string& n) { return "object A: TA\n  Font." + n + " = 1\nend\n"; }, 255 - 5,
       "line 2, column 3"},
      {"identifier value",
       [](const std::string& n) { return "object A: TA\n  P = " + n + "\nend\n"; }, 255,
       "line 2, column 7"},
      {"set element",
       [](const std::string& n) { return "object A: TA\n  P = [a, " + n + "]\nend\n"; }, 255,
       "line 2, column 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string longest(c.fits, 'n');
    // The longest name must survive being written too; for the class name that includes the F0
    // prefix needed from 240 bytes on.
    const std::string binary = TextToBinary(c.text(longest));
    EXPECT_EQ(TextToBinary(BinaryToText(binary)), binary);
    const std::string error =
        MessageOf<vcl::EParserError>([&] { TextToBinary(c.text(longest + "n")); });
    EXPECT_TRUE(HoldsAll(error, {c.place, "longer than 255"}));
  }
}

// The place is that of the 7 after the +, while the property is named in full with its dot.
TEST(TextForm, ErrorsInsideAPropertyNameIt) {
  const std::string error = MessageOf<vcl::EParserError>(
      [] { TextToBinary("object Form1: TForm1\n  Font.Name = 'Arial' + 7\nend\n"); });
  EXPECT_TRUE(HoldsAll(error, {"line 2, column 25", "property Font.Name"}));
}

// Bytes the binary reader refuses, and where and what its error says.
struct ByteErrorCase {
  const char* name;
  std::string bytes;
  std::string place;
  std::string what;
};

// OneProperty puts 11 bytes before the value: 4 of signature, then TA, A and P with a length byte
// each (3 + 2 + 2). The value's tag is thus at offset 11 and its data starts at 12.
TEST(BinaryForm, ErrorsNameTheByteOffset) {
  // A prefix byte has F in its high half and flags in its low half: F8 carries the unknown flag 8,
  // and F2 announces a child position, here wrongly a string. Behind the length 7FFFFFFF stand abc
  // and two end bytes, 5 in all; the literal is split there because abc would be read as more
  // hexadecimal digits. A wide length counts 16-bit characters, so 5 need 10 bytes where 4 are
  // left. The 64-bit order is refused for its tag, though its value is 5.
  const ByteErrorCase cases[] = {
      {"no signature", "TPF1" + Short("TA") + Short("A") + kEnd + kEnd, "byte offset 0",
       "signature TPF0 is missing"},
      {"nothing", "", "byte offset 0", "signature TPF0 is missing"},
      {"a class name cut short", "TPF0\x05TFo", "byte offset 5", "ends inside a class name"},
      {"an empty class name", "TPF0" + kEnd, "byte offset 4", "class name is empty"},
      {"unknown flags", "TPF0\xF8" + Short("TA") + Short("A") + kEnd + kEnd, "byte offset 4",
       "unknown object flags 8"},
      {"a child position that is no integer", "TPF0\xF2\x06\x01x" + Short("TA"), "byte offset 5",
       "child position is not a 32-bit integer"},
      {"an absurd length",
       OneProperty("\x0C\xFF\xFF\xFF\x7F"
                   "abc"),
       "byte offset 12",
       "length 2147483647 of a string runs past the end of the data (5 bytes left)"},
      {"a negative length", OneProperty("\x0A" + std::string("\x00\x00\x00\x80", 4)),
       "byte offset 12", "negative length"},
      {"a wide string longer than the data", OneProperty("\x12\x05" + std::string(3, '\0') + "ab"),
       "byte offset 12", "of a wide string runs past the end"},
      {"a collection item that is no list", OneProperty("\x0E\x05"), "byte offset 12",
       "a collection item does not begin with a list"},
      {"a 64-bit order of a collection item",
       OneProperty("\x0E\x13" + LittleEndian(5, 8) + "\x01" + kEnd + kEnd), "byte offset 12",
       "a collection item's order is not a 32-bit integer"},
      {"a list without its end", "TPF0" + Short("TA") + Short("A") + Short("P") + "\x01\x02\x01",
       "byte offset 14", "the data ends inside a list"},
      {"lists nested without end", OneProperty(std::string(5000, '\x01')), "byte offset",
       "nest too deeply"},
  };
  for (const ByteErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = MessageOf<vcl::EReadError>([&] { BinaryToText(c.bytes); });
    EXPECT_TRUE(HoldsAll(error, {c.place, c.what}));
  }
  const std::string error =
      MessageOf<vcl::EReadError>([] { BinaryToText(OneProperty("\x0C\xFF\xFF\xFF\x7F")); });
  EXPECT_TRUE(Holds(error, "(property P)")) << error;
}

TEST(BinaryForm, ResourceHeaderErrorsNameTheByteOffset) {
  // 15 bytes: 11 before the value, 2 of value and 2 end bytes.
  const std::string form = OneProperty("\x02\x05");
  // With the name TA the header takes 12 bytes, its size field starting at offset 8. Announcing 17
  // bytes and adding xy leaves 2 bytes over at 12 + 15 = 27. Announcing 13 cuts off both end
  // bytes, and the reader must stop there although the stream holds more.
  const ByteErrorCase cases[] = {
      {"not a resource", form, "byte offset 0", "not the header of an RCDATA resource"},
      {"a size beyond the file", ResourceHeader("TA", 1000) + form, "byte offset 8",
       "announces 1000 bytes, but " + std::to_string(form.size()) + " follow"},
      {"more than the form",
       ResourceHeader("TA", static_cast<std::uint32_t>(form.size() + 2)) + form + "xy",
       "byte offset " + std::to_string(12 + form.size()), "2 bytes follow the form"},
      {"a form longer than its resource",
       ResourceHeader("TA", static_cast<std::uint32_t>(form.size() - 2)) + form, "byte offset",
       "the data ends inside"},
  };
  for (const ByteErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::TMemoryStream in, out;
    Fill(in, c.bytes);
    const std::string error =
        MessageOf<vcl::EReadError>([&] { vcl::ObjectResourceToText(in, out); });
    EXPECT_TRUE(HoldsAll(error, {c.place, c.what}));
    // A failed conversion leaves the input at its start and no partial text in the output.
    EXPECT_EQ(in.Position(), 0);
    EXPECT_EQ(out.Size(), 0);
  }
}

// A form with every kind of value, for the sweeps below.
std::string RichBinaryForm() {
  std::string text = kOurs;
  // Properties come before children in a form, so the list goes in ahead of Button1. Its items
  // bring in further tags: 1.5 is an extended, 2.5s a single, 3d a date, 4c an amount, 99999 an
  // integer past 16 bits, 1099511627776 (2^40) one past 32 bits, and #937 a wide string.
  text.insert(text.find("  object Button1"),
              "  Extra = (\r\n    1.5\r\n    2.5s\r\n    3d\r\n    4c\r\n    99999\r\n"
              "    1099511627776\r\n    #937\r\n    nil\r\n    True)\r\n");
  return TextToBinary(text);
}

// The text form holds names as identifiers, dotted only for a property of a property; a binary
// form whose names are none has no text.
TEST(BinaryForm, NamesMustBeIdentifiersForTheText) {
  auto withProperty = [](const std::string& name) {
    return "TPF0" + Short("TA") + Short("A") + Short(name) + "\x02\x05" + kEnd + kEnd;
  };
  for (const char* name : {"P0", "_p9", "Font.Name", "a.b.c"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(BinaryToText(withProperty(name)),
              "object A: TA\r\n  " + std::string(name) + " = 5\r\nend\r\n");
  }
  // No part between dots may be empty or begin with a digit. The bytes themselves are well formed,
  // so the failure is an EWriteError from writing the text, and it quotes the whole name.
  for (const char* name : {"9P", "P-Q", "Font.", ".Name", "Font..Name", "Font.9"}) {
    SCOPED_TRACE(name);
    const std::string error =
        MessageOf<vcl::EWriteError>([&] { BinaryToText(withProperty(name)); }, "written");
    EXPECT_TRUE(HoldsAll(error, {"\"" + std::string(name) + "\" is not an identifier"}));
  }
  const std::string error = MessageOf<vcl::EWriteError>(
      [] { BinaryToText("TPF0" + Short("T.A") + Short("A") + kEnd + kEnd); }, "written");
  EXPECT_TRUE(HoldsAll(error, {"the class name \"T.A\" is not an identifier"}));
}

// A property named as a keyword of the text form is written after &, so that its text reads
// back to the same bytes, in an object and in a collection item.
TEST(BinaryForm, PropertiesNamedAsKeywordsReadBackFromTheText) {
  for (const std::string name : {"end", "Object", "inherited", "INLINE"}) {
    SCOPED_TRACE(name);
    const std::string inObject =
        "TPF0" + Short("TA") + Short("A") + Short(name) + "\x02\x05" + kEnd + kEnd;
    // The four end bytes close, in turn, the item, the collection, the object's properties and its
    // children.
    const std::string inItem = "TPF0" + Short("TA") + Short("A") + Short("Cols") + "\x0E\x01" +
                               Short(name) + "\x02\x05" + kEnd + kEnd + kEnd + kEnd;
    for (const std::string& binary : {inObject, inItem}) {
      const std::string text = BinaryToText(binary);
      // Without the &, "end = 5" would close the object or item and "Object = 5" would begin a
      // child. The & exists in the text only; the bytes hold the bare name in its own letter case.
      EXPECT_TRUE(Holds(text, "&" + name + " = 5\r\n")) << text;
      EXPECT_EQ(TextToBinary(text), binary);
    }
  }
}

// A class name's length byte of F0 or more would read as an object's prefix, so such a class
// name is written after the prefix F0 (no flags), and reads back.
TEST(BinaryForm, AClassNameOf240BytesOrMoreFollowsAPrefix) {
  // 239 is EF, the last length that cannot be taken for a prefix; 240 is F0, the first that can;
  // 255 is the most a length byte holds.
  for (const size_t length : {239, 240, 255}) {
    SCOPED_TRACE(length);
    const std::string name = "T" + std::string(length - 1, 'C');
    const std::string prefix = length >= 240 ? "\xF0" : "";
    const std::string root = "TPF0" + prefix + Short(name) + Short("A") + kEnd + kEnd;
    EXPECT_EQ(TextToBinary("object A: " + name + "\r\nend\r\n"), root);
    // A child starts right after the end byte of its parent's properties. The last three end bytes
    // close the child's properties, its children and the parent's children.
    const std::string child = "TPF0" + Short("TA") + Short("A") + kEnd + prefix + Short(name) +
                              Short("B") + kEnd + kEnd + kEnd;
    EXPECT_EQ(TextToBinary(BinaryToText(child)), child);
  }
}

TEST(BinaryForm, EveryTruncationIsAReadError) {
  const std::string form = RichBinaryForm();
  // The form is complete only with its last end byte, so a cut of a single byte must fail too.
  for (size_t n = 0; n < form.size(); ++n) {
    const std::string error = MessageOf<vcl::EReadError>([&] { BinaryToText(form.substr(0, n)); },
                                                         std::to_string(n) + " bytes read");
    EXPECT_TRUE(Holds(error, "byte offset")) << error;
  }
}

TEST(TextForm, EveryTruncationIsAParserError) {
  const std::string text = BinaryToText(RichBinaryForm());
  // The last "end" completes the form even without the line end after it, so the longest cut tried
  // stops at "en". A cut just after an earlier "end" fails because the root object is still open.
  const size_t whole = text.rfind("end");
  for (size_t n = 0; n < whole + 3; ++n) {
    const std::string error = MessageOf<vcl::EParserError>([&] { TextToBinary(text.substr(0, n)); },
                                                           std::to_string(n) + " characters read");
    EXPECT_TRUE(Holds(error, "line ")) << error;
  }
  EXPECT_EQ(TextToBinary(text.substr(0, whole + 3)), RichBinaryForm());
}

// Whatever a byte becomes, reading stops with an error of the library or succeeds; the
// sanitizer build checks that nothing is read out of bounds.
TEST(BinaryForm, ChangedBytesNeverBreakTheReader) {
  const std::string form = RichBinaryForm();
  // Starts past the signature, where a change would only give the missing signature error again.
  for (size_t i = 4; i < form.size(); ++i) {
    // In the format, 00 ends a list, 01 opens one and 07 tags an identifier; 7F and 80 lie on
    // either side of the sign bit; F7 and FF fall among the object prefixes or make a long length.
    for (int b : {0x00, 0x01, 0x07, 0x7F, 0x80, 0xF7, 0xFF}) {
      std::string changed = form;
      changed[i] = static_cast<char>(b);
      // EFilerError is the base of EReadError, for bytes that cannot be read, and of EWriteError,
      // for a form that reads but has no text, such as one with a damaged name. An exception of
      // another kind escapes and fails the test.
      try {
        BinaryToText(changed);
      } catch (const vcl::EFilerError&) {
      }
    }
  }
}

}  // namespace
