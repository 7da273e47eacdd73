#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <vcl/Platform.h>

namespace {

// Sets LC_ALL for the life of a scope.
class LocaleEnv {
 public:
  explicit LocaleEnv(const char* name) {
    if (const char* old = std::getenv("LC_ALL")) old_ = old, had_ = true;
    setenv("LC_ALL", name, 1);
  }
  ~LocaleEnv() {
    if (had_) setenv("LC_ALL", old_.c_str(), 1);
    else unsetenv("LC_ALL");
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST(LocaleDateSeparator, FromTheTimeLocale) {
  {
    LocaleEnv env("C");
    EXPECT_EQ(vcl::platform::LocaleDateSeparator(), "/");
  }
  {
    LocaleEnv env("de_DE.UTF-8");
    if (newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0)) == static_cast<locale_t>(0))
      GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(vcl::platform::LocaleDateSeparator(), ".");
  }
}

TEST(LocaleDateSeparator, AnUnknownLocaleGivesSlash) {
  LocaleEnv env("xx_NOWHERE.bogus");
  EXPECT_EQ(vcl::platform::LocaleDateSeparator(), "/");
}

}  // namespace
