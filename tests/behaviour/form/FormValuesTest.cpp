// The values of the binary form, tag by tag, and their text: converted both ways on the
// stream's structure alone.
#include <gtest/gtest.h>

#include <random>
#include <span>

#include <vcl/Classes.h>

#include "ExpectedError.h"
#include "FormBytes.h"

namespace {

using testing_support::BinaryToText;
using testing_support::BytesOf;
using testing_support::HoldsAll;
using testing_support::kEnd;
using testing_support::kValueOffset;
using testing_support::LittleEndian;
using testing_support::MessageOf;
using testing_support::OneProperty;
using testing_support::Short;
using testing_support::TextToBinary;
using vcl::TValueType;

// The text form of OneProperty(value).
std::string TextOfOne(const std::string& value) {
  return "object A: TA\r\n  P = " + value + "\r\nend\r\n";
}

// A value's bytes (tag and data) and the text that stands for them.
struct ValueCase {
  const char* name;
  std::string bytes;
  std::string text;
};

// Each value's bytes become its text, and the text those bytes.
void ExpectTextBothWays(std::span<const ValueCase> cases) {
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each direction is checked against fixed data, because a round trip alone would hide a
    // mistake that reader and writer share.
    EXPECT_EQ(BinaryToText(OneProperty(c.bytes)), TextOfOne(c.text));
    EXPECT_EQ(TextToBinary(TextOfOne(c.text)), OneProperty(c.bytes));
  }
}

// The numbers are stored in the forms themselves, so moving an enumerator would change what
// existing bytes mean.
TEST(ValueTypes, AreNumberedAsTheVclsOwnToolsNumberThem) {
  const std::pair<TValueType, int> tags[] = {
      {TValueType::vaNull, 0},     {TValueType::vaList, 1},      {TValueType::vaInt8, 2},
      {TValueType::vaInt16, 3},    {TValueType::vaInt32, 4},     {TValueType::vaExtended, 5},
      {TValueType::vaString, 6},   {TValueType::vaIdent, 7},     {TValueType::vaFalse, 8},
      {TValueType::vaTrue, 9},     {TValueType::vaBinary, 10},   {TValueType::vaSet, 11},
      {TValueType::vaLString, 12}, {TValueType::vaNil, 13},      {TValueType::vaCollection, 14},
      {TValueType::vaSingle, 15},  {TValueType::vaCurrency, 16}, {TValueType::vaDate, 17},
      {TValueType::vaWString, 18}, {TValueType::vaInt64, 19},    {TValueType::vaUTF8String, 20},
  };
  for (const auto& [tag, number] : tags) EXPECT_EQ(static_cast<int>(tag), number);
}

TEST(ValueTypes, EachTagHasItsTextAndComesBackFromIt) {
  // Strings break after 64 characters, so 300 gives 4 x 64 + 44, five pieces joined by +. Binary
  // data breaks after 32 bytes, so 33 leave one for a second line.
  const std::string z64(64, 'z');
  std::string AB32;
  for (int i = 0; i < 32; ++i) AB32 += "AB";
  // Numbers are little-endian: E8 03 is 03E8 = 1000, and the wide character A9 03 is 03A9 = 937.
  // The extended's significand C000000000000000 is binary 1.1 with its leading bit stored, and the
  // exponent 3FFF stands for 2^0, which gives 1.5. An amount's text shows the stored integer,
  // 15000c. In the collection, the integer 2 ahead of an item's list is its order, written [2].
  const ValueCase cases[] = {
      {"vaNull", kEnd, "Null"},
      {"vaList", "\x01\x02\x01\x06\x01x" + kEnd, "(\r\n    1\r\n    'x')"},
      {"empty vaList", "\x01" + kEnd, "()"},
      {"vaInt8", "\x02\xFB", "-5"},
      {"vaInt16", "\x03\xE8\x03", "1000"},
      {"vaInt32", "\x04" + LittleEndian(100000, 4), "100000"},
      {"vaExtended", "\x05" + LittleEndian(0xC000000000000000u, 8) + "\xFF\x3F",
       "1.500000000000000000"},
      {"vaString",
       "\x06\x03"
       "a'b",
       "'a'#39'b'"},
      {"empty vaString", "\x06" + kEnd, "''"},
      {"vaIdent",
       "\x07\x05"
       "clRed",
       "clRed"},
      {"dotted vaIdent",
       "\x07\x11"
       "Form1.DataSource1",
       "Form1.DataSource1"},
      {"vaFalse", "\x08", "False"},
      {"vaTrue", "\x09", "True"},
      {"vaBinary", "\x0A" + LittleEndian(3, 4) + "\x0A\x0B\x0C", "{0A0B0C}"},
      {"vaBinary of more than a line", "\x0A" + LittleEndian(33, 4) + std::string(33, '\xAB'),
       "{\r\n    " + AB32 + "\r\n    AB}"},
      {"vaSet",
       "\x0B\x06"
       "fsBold"
       "\x08"
       "fsItalic" +
           kEnd,
       "[fsBold, fsItalic]"},
      {"empty vaSet", "\x0B" + kEnd, "[]"},
      {"vaLString", "\x0C" + LittleEndian(300, 4) + std::string(300, 'z'),
       "\r\n    '" + z64 + "' +\r\n    '" + z64 + "' +\r\n    '" + z64 + "' +\r\n    '" + z64 +
           "' +\r\n    '" + std::string(44, 'z') + "'"},
      {"vaNil", "\x0D", "nil"},
      {"vaCollection",
       "\x0E\x01" + Short("X") + "\x02\x01" + kEnd + "\x02\x02\x01" + Short("Y") + "\x06\x01y" +
           kEnd + kEnd,
       "<\r\n    item\r\n      X = 1\r\n    end\r\n    item [2]\r\n      Y = 'y'\r\n    end>"},
      {"empty vaCollection", "\x0E" + kEnd, "<>"},
      {"vaSingle", "\x0F" + BytesOf(0.5f), "0.5s"},
      {"vaCurrency, stored times 10000", "\x10" + LittleEndian(15000, 8), "15000c"},
      {"vaDate", "\x11" + BytesOf(45000.25), "45000.25d"},
      {"vaWString", "\x12" + LittleEndian(2, 4) + "\xA9\x03!" + kEnd, "#937'!'"},
      {"vaInt64", "\x13" + LittleEndian(std::uint64_t{1} << 40, 8), "1099511627776"},
  };
  ExpectTextBothWays(cases);
}

// Where the text cannot tell two encodings of a value apart, it comes back in the one the
// VCL's writer chooses.
TEST(ValueTypes, OtherEncodingsComeBackAsTheVclWritesThem) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
    std::string canonical;
  };
  // 5 fits an Int8, and a string of up to 255 narrow characters takes a one-byte length. In UTF-8,
  // C3 A9 is 233, which still fits 8 bits, while CE A9 is 937 and needs a wide string. UTF-8
  // lengths count bytes and wide ones characters, hence the 2 that becomes 1.
  const Case cases[] = {
      {"a small vaInt32", "\x04" + LittleEndian(5, 4), "5", "\x02\x05"},
      {"a short vaLString", "\x0C" + LittleEndian(2, 4) + "ab", "'ab'",
       "\x06\x02"
       "ab"},
      {"an 8-bit vaWString", "\x12" + LittleEndian(2, 4) + "a" + kEnd + "\xE9" + kEnd, "'a'#233",
       "\x06\x02"
       "a\xE9"},
      {"a vaUTF8String", "\x14" + LittleEndian(3, 4) + "a\xC3\xA9", "'a'#233",
       "\x06\x02"
       "a\xE9"},
      {"a wide vaUTF8String", "\x14" + LittleEndian(2, 4) + "\xCE\xA9", "#937",
       "\x12" + LittleEndian(1, 4) + "\xA9\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BinaryToText(OneProperty(c.bytes)), TextOfOne(c.text));
    EXPECT_EQ(TextToBinary(TextOfOne(c.text)), OneProperty(c.canonical));
  }
}

// An identifier value spelled as False, True, nil or Null is written after &, so that the text
// reads back as the identifier it was, not as the tag.
TEST(ValueTypes, IdentifiersSpelledAsATagKeepTheirBytes) {
  const std::string ident = "\x07";
  // The match ignores letter case, as NIL and false show, and takes the whole word, so falsely
  // needs no &. The & is not part of the stored name.
  const ValueCase cases[] = {
      {"false", ident + Short("false"), "&false"},
      {"True", ident + Short("True"), "&True"},
      {"NIL", ident + Short("NIL"), "&NIL"},
      {"Null", ident + Short("Null"), "&Null"},
      {"in a list", "\x01" + ident + Short("false") + kEnd, "(\r\n    &false)"},
      {"the tag itself", "\x08", "False"},
      {"an identifier near a tag", ident + Short("falsely"), "falsely"},
  };
  ExpectTextBothWays(cases);
}

TEST(ValueTypes, TagsPastTwentyAreRefused) {
  for (int tag : {21, 22, 255}) {
    const std::string error = MessageOf<vcl::EReadError>(
        [&] {
          // Bytes follow the tag so that the refusal comes from the tag itself, not from the data
          // running out.
          BinaryToText(OneProperty(std::string(1, static_cast<char>(tag)) + "\x01\x02\x03\x04"));
        },
        std::to_string(tag) + " read");
    EXPECT_TRUE(HoldsAll(error, {"byte offset " + std::to_string(kValueOffset),
                                 "unknown value type " + std::to_string(tag)}));
  }
}

TEST(ValueTypes, EveryByteOfAStringSurvivesBothWays) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  // A one-byte length reaches 255, so this string holds the bytes 0 to 254. The next one adds byte
  // 255, and its 256 bytes are the fewest that need the four-byte length; a shorter one would come
  // back under tag 06.
  const std::string binary = OneProperty("\x06" + Short(every.substr(0, 255)));
  EXPECT_EQ(TextToBinary(BinaryToText(binary)), binary);
  const std::string wide = OneProperty("\x0C" + LittleEndian(256, 4) + every);
  EXPECT_EQ(TextToBinary(BinaryToText(wide)), wide);
  // Another writer's text may hold bytes beyond ASCII inside the quotes.
  EXPECT_EQ(TextToBinary(TextOfOne("'caf\xE9'")), TextToBinary(TextOfOne("'caf'#233")));
}

// A string is wide as a whole once any of its parts holds a character beyond 8 bits.
TEST(ValueTypes, AStringIsWideFromItsFirstWideCharacter) {
  // Four characters in eight bytes. The size is given because the zero bytes would otherwise end
  // the string early, and the literal is split because the e after \x03 would be read as another
  // hexadecimal digit.
  const std::string wide = "\x12" + LittleEndian(4, 4) +
                           std::string(
                               "c\0\xE9\0\xA9\x03"
                               "e\0",
                               8);
  // The wide character comes only after narrow ones, and the + stands in different places; the
  // bytes must not depend on either.
  for (const char* text : {"'c'#233#937'e'", "'c' + #233 + #937 + 'e'", "'c'#233#937 + 'e'"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TextToBinary(TextOfOne(text)), OneProperty(wide));
  }
  EXPECT_EQ(TextToBinary(TextOfOne("'c' + #233 + 'e'")), OneProperty("\x06\x03"
                                                                     "c\xE9"
                                                                     "e"));
}

TEST(FloatValues, TextIsExactAndShort) {
  // 0.1 is a significand of about 1.6 times 2^-4, the exponent 3FFB. Where 18 decimals would not
  // read back to the same bytes, as with 1/3, more are written. The smallest extended is about
  // 3.6E-4951, and the single digit of 4E-4951 is enough to find it again. Minus zero differs from
  // zero only in the top bit of its last byte.
  const ValueCase cases[] = {
      {"0.1", "\x05" + LittleEndian(0xCCCCCCCCCCCCCCCDu, 8) + "\xFB\x3F", "0.100000000000000000"},
      {"1/3 needs more than 18 decimals",
       "\x05" + LittleEndian(0xAAAAAAAAAAAAAAABu, 8) + "\xFD\x3F", "0.33333333333333333334"},
      {"minus zero", "\x05" + LittleEndian(0, 8) + kEnd + "\x80", "-0.000000000000000000"},
      {"the smallest extended", "\x05" + LittleEndian(1, 8) + kEnd + kEnd, "4E-4951"},
      {"the largest extended", "\x05" + LittleEndian(~std::uint64_t{0}, 8) + "\xFE\x7F",
       "1.189731495357231765E4932"},
      {"0.1 single", "\x0F" + BytesOf(0.1f), "0.1s"},
      {"a date with a time", "\x11" + BytesOf(45000.123456789), "45000.123456789d"},
      {"a negative amount", "\x10" + LittleEndian(~std::uint64_t{0}, 8), "-1c"},
  };
  ExpectTextBothWays(cases);
}

// A value halfway between two that the form can hold goes to the even one: a text read into a
// float or an amount, and a float written with a fixed count of decimals.
TEST(FloatValues, HalfwayValuesRoundToEven) {
  const ValueCase read[] = {
      {"2^24 + 1 as a single", "\x0F" + BytesOf(16777216.0f), "16777217s"},
      {"2^24 + 3 as a single", "\x0F" + BytesOf(16777220.0f), "16777219s"},
      {"2^53 + 1 as a date", "\x11" + BytesOf(9007199254740992.0), "9007199254740993d"},
      {"2.5 as an amount", "\x10" + LittleEndian(2, 8), "2.5c"},
      {"3.5 as an amount", "\x10" + LittleEndian(4, 8), "3.5c"},
  };
  // Checked in one direction only, because these bytes would be written as the rounded number, not
  // as the text given.
  for (const ValueCase& c : read) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextToBinary(TextOfOne(c.text)), OneProperty(c.bytes));
  }
  // 16 + 2^-19 = 16.0000019073486328125, written with 18 decimals.
  EXPECT_EQ(BinaryToText(OneProperty("\x05" + LittleEndian(0x8000010000000000u, 8) + "\x03\x40")),
            TextOfOne("16.000001907348632812"));
}

TEST(FloatValues, EveryFiniteValueSurvivesTheText) {
  // The fixed seed gives the same values in each run, so a failure can be repeated.
  std::mt19937_64 random(20240314);
  struct Format {
    char tag;
    size_t size;
  };
  for (const Format f : {Format{'\x05', 10}, Format{'\x0F', 4}, Format{'\x11', 8}}) {
    int checked = 0;
    for (int i = 0; i < 1000; ++i) {
      std::string bytes = LittleEndian(random(), 8) + LittleEndian(random(), 2);
      bytes.resize(f.size);
      if (f.tag == '\x05') {
        // A canonical extended value from 2^-64 to 2^63.
        const int exponent = 16383 - 64 + i % 128;
        // Bit 63 of the significand is the stored leading bit, without which the writer refuses
        // the value. The two bytes after it take the exponent, low byte first, and keep the random
        // sign in the top bit. For i = 0 the exponent is 16319 = 3FBF: BF, then 3F plus the sign.
        bytes[7] = static_cast<char>(bytes[7] | 0x80);
        bytes[8] = static_cast<char>(exponent & 0xFF);
        bytes[9] = static_cast<char>((bytes[9] & 0x80) | (exponent >> 8));
      }
      const std::string binary = OneProperty(f.tag + bytes);
      std::string text;
      try {
        text = BinaryToText(binary);
      } catch (const vcl::EWriteError&) {
        continue;  // an infinity or a NaN
      }
      ++checked;
      ASSERT_EQ(TextToBinary(text), binary) << text;
    }
    // A random single is infinite or NaN when its 8 exponent bits are all ones, 1 in 256 or about
    // 4 in 1000. The bound keeps a writer that refuses ordinary values from passing through the
    // skip above.
    EXPECT_GT(checked, 950);
  }
}

TEST(FloatValues, NumbersWithoutATextAreRefused) {
  // The third value has an ordinary exponent, 3FFF, but lacks the leading bit that goes with it,
  // and gets the same message as the others.
  const std::string cases[] = {
      "\x05" + LittleEndian(0x8000000000000000u, 8) + "\xFF\x7F",  // infinity
      "\x05" + LittleEndian(0xC000000000000000u, 8) + "\xFF\xFF",  // NaN
      "\x05" + LittleEndian(0x4000000000000000u, 8) + "\xFF\x3F",  // no leading bit
      "\x11" + LittleEndian(0x7FF8000000000000u, 8),               // NaN date
  };
  for (const std::string& bytes : cases) {
    // The bytes can be read; it is the text that has no spelling for them, hence EWriteError.
    const std::string error =
        MessageOf<vcl::EWriteError>([&] { BinaryToText(OneProperty(bytes)); }, "written");
    EXPECT_TRUE(HoldsAll(error, {"not finite", "property P"}));
  }
}

}  // namespace
