// The limits a read enforces (vcl/src/form/README.md), shown on small inputs: what a read may
// allocate against the size of its input, and line numbers past 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <faxbridge/OvWinFax.h>
#include <vcl/Classes.h>

#include "ExpectedError.h"
#include "FormBytes.h"
#include "FormData.h"
#include "ReadBudget.h"
#include "TextFormLexer.h"

namespace {

using testing_support::BinaryToText;
using testing_support::Fill;
using testing_support::HoldsAll;
using testing_support::kEnd;
using testing_support::MessageOf;
using testing_support::OneProperty;
using testing_support::Short;
using testing_support::TextToBinary;
using vcl::form::kReadMemoryAllowance;
using vcl::form::kReadMemoryPerInputByte;
using vcl::form::TFormValue;

// Items enough that, each taking `size` bytes of input, their values need twice what a read of
// them may allocate.
size_t ItemsPastTheBound(double size) {
  const double cost = sizeof(TFormValue);
  const double perItem = static_cast<double>(kReadMemoryPerInputByte) * size;
  EXPECT_GT(cost, perItem) << "items of " << size << " bytes fit";
  return static_cast<size_t>(2 * static_cast<double>(kReadMemoryAllowance) / (cost - perItem));
}

template <class F>
std::string Repeated(size_t n, F item) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += item(i);
  return s;
}

const std::string kEmptyString("\x06\x00", 2);

// The densest input of each form: one byte a value in the binary form (True), a byte and a half
// in the text form (0 and '' need no space between them).
TEST(ReadLimits, AllocationIsBoundedByTheInputSize) {
  struct Case {
    const char* name;
    std::string form;
    bool binary;
  };
  const size_t ones = ItemsPastTheBound(1);
  const size_t pairs = ItemsPastTheBound(1.5) / 2;
  const Case cases[] = {
      {"a binary list of one-byte items", OneProperty("\x01" + std::string(ones, '\x09') + kEnd),
       true},
      {"a text list of integers and empty strings",
       "object A: TA\n  P = (" + Repeated(pairs, [](size_t) { return "0''"; }) + ")\nend\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = c.binary
                                  ? MessageOf<vcl::EReadError>([&] { BinaryToText(c.form); })
                                  : MessageOf<vcl::EParserError>([&] { TextToBinary(c.form); });
    EXPECT_TRUE(HoldsAll(error, {c.binary ? "byte offset" : "line 2", "bytes of memory"}));
  }
  // The same number of values, each in two bytes or more, is read: empty strings, as a string
  // list of empty lines is written, and integers of 8 bytes.
  const std::string empties =
      OneProperty("\x01" + Repeated(ones, [](size_t) { return kEmptyString; }) + kEnd);
  EXPECT_EQ(TextToBinary(BinaryToText(empties)), empties);
  const std::string wider = OneProperty(
      "\x01" + Repeated(ones, [](size_t) { return "\x13" + std::string(8, '\x01'); }) + kEnd);
  EXPECT_EQ(TextToBinary(BinaryToText(wider)), wider);
}

TEST(ReadLimits, ACoverPageReadPastTheBoundChangesNothing) {
  vcl::RegisterClass(faxbridge::TovWinFax::StaticClassInfo);
  const std::string form = "TPF0" + Short("TovWinFax") + Short("ovWinFax1") +
                           Short("CoverPageText.Strings") + "\x01" +
                           std::string(ItemsPastTheBound(1), '\x09') + kEnd + kEnd + kEnd;
  faxbridge::TovWinFax fax(nullptr);
  fax.CoverPageText()->Add("keep");
  vcl::TMemoryStream stream;
  Fill(stream, form);
  const std::string error = MessageOf<vcl::EReadError>([&] { stream.ReadComponent(&fax); });
  EXPECT_TRUE(HoldsAll(error, {"byte offset", "bytes of memory"}));
  EXPECT_EQ(fax.CoverPageText()->Count(), 1);
}

// Whatever the writer writes reads back: a cover text of 65,536 lines, in both forms, directly
// and through the conversions.
TEST(ReadLimits, ACoverTextOfManyLinesReadsBackInBothForms) {
  vcl::RegisterClass(faxbridge::TovWinFax::StaticClassInfo);
  struct Case {
    const char* name;
    size_t length;    // of each line
    size_t longLine;  // one line this long besides, when not 0
  };
  const Case cases[] = {
      {"empty lines", 0, 0},
      {"lines of one character", 1, 0},
      {"lines of ordinary length", 40, 0},
      {"empty lines and one long line", 0, 1 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faxbridge::TovWinFax fax(nullptr);
    fax.SetName("ovWinFax1");
    vcl::TStringList lines;
    for (int i = 0; i < 65536; ++i)
      lines.Add(std::string(c.length, static_cast<char>('a' + i % 26)));
    if (c.longLine != 0) lines.SetStrings(100, std::string(c.longLine, 'x'));
    fax.SetCoverPageText(&lines);
    for (const bool text : {false, true}) {
      SCOPED_TRACE(text ? "text" : "binary");
      vcl::TMemoryStream stream;
      if (text)
        stream.WriteComponentText(&fax);
      else
        stream.WriteComponent(&fax);
      const std::string written = testing_support::Contents(stream);
      faxbridge::TovWinFax back(nullptr);
      stream.SetPosition(0);
      if (text)
        stream.ReadComponentText(&back);
      else
        stream.ReadComponent(&back);
      EXPECT_EQ(back.CoverPageText()->Count(), 65536);
      EXPECT_TRUE(back.CoverPageText()->Text() == fax.CoverPageText()->Text());
      // As form show and form convert read it.
      if (text)
        EXPECT_TRUE(BinaryToText(TextToBinary(written)) == written);
      else
        EXPECT_TRUE(TextToBinary(BinaryToText(written)) == written);
    }
  }
}

TEST(ReadLimits, TheBoundGrowsWithTheInputAndSaturates) {
  EXPECT_EQ(vcl::form::TReadBudget(0).Limit(), kReadMemoryAllowance);
  EXPECT_EQ(vcl::form::TReadBudget(1000).Limit(),
            1000 * kReadMemoryPerInputByte + kReadMemoryAllowance);
  EXPECT_EQ(vcl::form::TReadBudget(UINT64_MAX / 2).Limit(), UINT64_MAX);
  vcl::form::TReadBudget budget(0);
  EXPECT_TRUE(budget.Charge(kReadMemoryAllowance - 1));
  EXPECT_FALSE(budget.Charge(2));
  EXPECT_TRUE(budget.Charge(1));
}

// Lines are counted in 64 bits: text cut from beyond line 2^32 still names its lines.
TEST(ReadLimits, LineNumbersPastThirtyTwoBits) {
  const std::uint64_t first = std::uint64_t{UINT32_MAX} - 1;
  vcl::form::TTextFormLexer lexer("\n\r\n\r  x", first);
  const vcl::form::TFormPlace place = lexer.Current().Place;
  EXPECT_EQ(place.Line, first + 3);
  EXPECT_EQ(place.Describe(), "line 4294967297, column 3");
}

}  // namespace
