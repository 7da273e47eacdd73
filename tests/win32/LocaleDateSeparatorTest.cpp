// The date separator of the Windows user locale, in the default date, and a setting made
// through the API winning over it.
#include <windows.h>

#include <gtest/gtest.h>

#include <faxbridge/OvWinFax.h>
#include <vcl/backend/Platform.h>

#include "TestSupport.h"

namespace {

// Sets the user locale's date separator for the life of a scope, then puts the old one back.
class UserDateSeparator {
 public:
  explicit UserDateSeparator(const char* separator) {
    char buffer[16] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, buffer, sizeof buffer);
    old_ = buffer;
    ok_ = SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator) != 0;
  }
  ~UserDateSeparator() { SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, old_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

TEST(Win32Locale, DateSeparatorComesFromTheUserLocale) {
  const vcl::AnsiString before = vcl::platform::LocaleDateSeparator();
  {
    UserDateSeparator dot(".");
    ASSERT_TRUE(dot.ok());
    EXPECT_EQ(vcl::platform::LocaleDateSeparator(), ".");

    testing_support::FixedClock clock({2024, 3, 14, 9, 0, 0, 0});
    vcl::SetClock(&clock);
    faxbridge::TovWinFax fax(nullptr);
    fax.SetFaxNo("1");
    fax.SetTimeToSend("18:30");
    EXPECT_TRUE(fax.AddRecipient());
    EXPECT_EQ(fax.DateToSend(), "03.14.24");

    // A setting made through the API wins.
    vcl::SetDateSeparator("-");
    EXPECT_EQ(vcl::FormatDateTime("mm/dd/yy", vcl::Date()), "03-14-24");
    vcl::SetDateSeparator("");
    vcl::SetClock(nullptr);
  }
  EXPECT_EQ(vcl::platform::LocaleDateSeparator(), before);
}

}  // namespace
