// The date separator of the POSIX time locale (LC_TIME), and slash for an unknown locale.
#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <vcl/backend/Platform.h>

namespace {

// Sets LC_ALL for the life of a scope.
class LocaleEnv {
 public:
  explicit LocaleEnv(const char* name) {
    if (const char* old = std::getenv("LC_ALL")) old_ = old, had_ = true;
    setenv("LC_ALL", name, 1);
  }
  ~LocaleEnv() {
    if (had_)
      setenv("LC_ALL", old_.c_str(), 1);
    else
      unsetenv("LC_ALL");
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
}

// German dates read 14.03.24: the locale is compiled into a folder of the test's own. The
// separator is kept between calls, yet a change of the environment naming the locale is seen.
TEST(LocaleDateSeparator, FromAGermanTimeLocale) {
  char dir[] = "/tmp/faxbridge-locale-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string command =
      std::string("localedef -i de_DE -f UTF-8 ") + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE";
  setenv("LOCPATH", dir, 1);
  for (const auto& [locale, separator] : {std::pair{"C", "/"}, std::pair{"de_DE.UTF-8", "."},
                                          std::pair{"de_DE.UTF-8", "."}, std::pair{"C", "/"}}) {
    LocaleEnv env(locale);
    EXPECT_EQ(vcl::platform::LocaleDateSeparator(), separator) << locale;
  }
  unsetenv("LOCPATH");
  std::system((std::string("rm -rf ") + dir).c_str());
}

TEST(LocaleDateSeparator, AnUnknownLocaleGivesSlash) {
  LocaleEnv env("xx_NOWHERE.bogus");
  EXPECT_EQ(vcl::platform::LocaleDateSeparator(), "/");
}

}  // namespace
