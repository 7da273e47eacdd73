// SysUtils: FormatDateTime's patterns and date separator, the date from the clock, LowerCase.
#include <gtest/gtest.h>

#include <vcl/SysUtils.h>
#include <vcl/backend/Platform.h>

#include "TestSupport.h"

namespace {

using vcl::AnsiString;

TEST(FormatDateTime, PatternElements) {
  // The clock says the 14th and the moment is on the 4th, so a pattern that used today's date
  // instead of its argument would show.
  testing_support::FixedToday today(2024, 3, 14);
  // A TDateTime is a number, so a date and a time of day are joined by adding them. The parts are
  // single digits to show the difference between "mm" and "m".
  const vcl::TDateTime moment = vcl::EncodeDate(2024, 3, 4) + vcl::EncodeTime(7, 5, 9, 0);
  struct Case {
    const char* pattern;
    const char* text;
  };
  // Doubled letters pad with a zero and single ones do not. Minutes are n, as m is the month. Text
  // in either kind of quotes is copied as it stands, so the first d of the last but one case is a
  // letter and the second the day.
  const Case cases[] = {
      {"mm/dd/yy", "03/04/24"},
      {"m/d/yyyy", "3/4/2024"},
      {"dd.mm.yyyy", "04.03.2024"},
      {"hh:nn:ss", "07:05:09"},
      {"h:n:s", "7:5:9"},
      {"'on' mm/dd", "on 03/04"},
      {"\"d\"d", "d4"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vcl::FormatDateTime(c.pattern, moment), c.text) << c.pattern;
}

TEST(FormatDateTime, SlashIsTheDateSeparator) {
  const vcl::TDateTime d = vcl::EncodeDate(2024, 3, 14);
  // The slash in a pattern stands for this setting and is not copied. The setting outlasts the
  // test, so the last step gives the separator back to the locale.
  vcl::SetDateSeparator(".");
  EXPECT_EQ(vcl::FormatDateTime("mm/dd/yy", d), "03.14.24");
  vcl::SetDateSeparator("-");
  EXPECT_EQ(vcl::FormatDateTime("mm/dd/yy", d), "03-14-24");
  vcl::SetDateSeparator("");
  EXPECT_EQ(vcl::DateSeparator(), vcl::platform::LocaleDateSeparator());
}

TEST(SysUtils, DateComesFromTheClock) {
  // A leap day in a year divisible by 100, which exists because 2000 is also divisible by 400.
  testing_support::FixedToday today(2000, 2, 29);
  int y = 0, m = 0, d = 0;
  vcl::DecodeDate(vcl::Date(), y, m, d);
  EXPECT_EQ(y, 2000);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(d, 29);
  // A whole number: Date has no time of day in its fraction. 2000-01-01 is day 36526, and 59 days
  // later comes February 29.
  EXPECT_EQ(vcl::Date(), 36585.0);  // days since 1899-12-30
}

TEST(SysUtils, InvalidDatesRaise) {
  // 2023 is no leap year. A day that does not exist raises and is not carried over into March, and
  // hour 24 does not become the next day.
  EXPECT_THROW(vcl::EncodeDate(2023, 2, 29), vcl::EConvertError);
  EXPECT_THROW(vcl::EncodeDate(2024, 13, 1), vcl::EConvertError);
  EXPECT_THROW(vcl::EncodeTime(24, 0, 0, 0), vcl::EConvertError);
}

TEST(SysUtils, LowerCaseChangesOnlyAToZ) {
  EXPECT_EQ(vcl::LowerCase("C:\\Faxes\\COVER.CVP"), "c:\\faxes\\cover.cvp");
  // Bytes above 0x7F are left alone, even where a code page has them as capital letters, so the
  // result does not depend on the locale.
  EXPECT_EQ(vcl::LowerCase("\xC4\xD6\xDC 09 _-[]@"), "\xC4\xD6\xDC 09 _-[]@");
  EXPECT_EQ(vcl::IntToStr(-42), "-42");
  EXPECT_EQ(vcl::IntToStr(65535), "65535");
}

}  // namespace

// Every length of sequence both ways, and what a decoder must refuse.
TEST(SysUtils, UTF8EncodeAndDecodeAreInverse) {
  // These take 1, 2, 3, 4 and 4 bytes; the last is the highest code point there is.
  for (const char32_t c : {U'A', U'\u00FC', U'\u20AC', U'\U0001F600', U'\U0010FFFF'}) {
    vcl::AnsiString text;
    vcl::UTF8Encode(c, text);
    std::size_t at = 0;
    EXPECT_EQ(vcl::UTF8Decode(text, at), c);
    // Decoding moves the index past the sequence it read, so a caller can go through a text by
    // calling again with the same index.
    EXPECT_EQ(at, text.size());
  }
  // In order: a continuation byte alone, a lead byte without its tail, an overlong zero, a
  // surrogate, a value above U+10FFFF, a sequence cut short, and a byte that UTF-8 never uses.
  for (const char* bad :
       {"\x80", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xFF"}) {
    std::size_t at = 0;
    EXPECT_EQ(vcl::UTF8Decode(bad, at), std::nullopt) << bad;
    // After a refusal the index has not moved, so the caller decides how to get past the bad byte;
    // a loop that just tried again would not end.
    EXPECT_EQ(at, 0u);
  }
}
