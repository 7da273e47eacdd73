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
size_t ItemsPastTheBound(size_t size) {
  const size_t cost = sizeof(TFormValue);
  EXPECT_GT(cost, 2 * kReadMemoryPerInputByte * size) << "items of " << size << " bytes fit";
  return static_cast<size_t>(2 * kReadMemoryAllowance / (cost - kReadMemoryPerInputByte * size));
}

template <class F>
std::string Repeated(size_t n, F item) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += item(i);
  return s;
}

TEST(ReadLimits, AllocationIsBoundedByTheInputSize) {
  struct Case {
    const char* name;
    std::string form;
    bool binary;
  };
  const size_t ones = ItemsPastTheBound(1);
  const size_t twos = ItemsPastTheBound(2);
  const Case cases[] = {
      {"a binary list of one-byte items", OneProperty("\x01" + std::string(ones, '\x09') + kEnd),
       true},
      {"a binary list of empty strings",
       OneProperty("\x01" + Repeated(twos, [](size_t) { return std::string("\x06\x00", 2); }) +
                   kEnd),
       true},
      {"a text list of integers",
       "object A: TA\n  P = (" + Repeated(twos, [](size_t) { return "0 "; }) + ")\nend\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string error = c.binary
                                  ? MessageOf<vcl::EReadError>([&] { BinaryToText(c.form); })
                                  : MessageOf<vcl::EParserError>([&] { TextToBinary(c.form); });
    EXPECT_TRUE(HoldsAll(error, {c.binary ? "byte offset" : "line 2", "bytes of memory"}));
  }
  // The same number of values, each in more bytes, is read.
  const std::string wider = OneProperty(
      "\x01" + Repeated(twos, [](size_t) { return "\x13" + std::string(8, '\x01'); }) + kEnd);
  EXPECT_EQ(TextToBinary(BinaryToText(wider)), wider);
}

TEST(ReadLimits, ACoverPageOfEmptyLinesPastTheBoundChangesNothing) {
  vcl::RegisterClass(faxbridge::TovWinFax::StaticClassInfo);
  const std::string lines =
      Repeated(ItemsPastTheBound(2), [](size_t) { return std::string("\x06\x00", 2); });
  const std::string form = "TPF0" + Short("TovWinFax") + Short("ovWinFax1") +
                           Short("CoverPageText.Strings") + "\x01" + lines + kEnd + kEnd + kEnd;
  faxbridge::TovWinFax fax(nullptr);
  fax.CoverPageText()->Add("keep");
  vcl::TMemoryStream stream;
  Fill(stream, form);
  const std::string error = MessageOf<vcl::EReadError>([&] { stream.ReadComponent(&fax); });
  EXPECT_TRUE(HoldsAll(error, {"byte offset", "bytes of memory"}));
  EXPECT_EQ(fax.CoverPageText()->Count(), 1);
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
