// The value routines produce exactly the texts the logs and folder names are made of.
#include "runtime/values/routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/os/os.h"
#include "runtime/values/settings.h"
#include "tests/support/settings_reset.h"

namespace {

using rt::Number;

// Overrides only local_now, which returns whatever the test last stored in now, so TIME and DATE
// can be checked against a fixed moment.
class ClockPlatform : public os::PlatformWrapper {
 public:
  ClockPlatform() : os::PlatformWrapper(os::native_platform()) {}
  // Read on every local_now call, so assigning it after the platform is installed still takes
  // effect.
  os::LocalDateTime now;
  os::LocalDateTime local_now() override { return now; }
};

class RoutinesTest : public ::testing::Test {
 protected:
  // DatesThroughTheFormatSetting and TimeAndTodayComeFromTheLocalClock change date_format, so
  // settings are reset after each test to keep one test's format out of the next.
  void TearDown() override { rt::reset_settings(); }
};

// One client number with its expected number_text and the three-character folder name built from
// it.
struct FolderNumberCase {
  long long client;
  const char* number_text;
  const char* folder;
};

class FolderNumberTest : public ::testing::TestWithParam<FolderNumberCase> {};

// Builds the folder name the way callers do: STR pads to width 4, ALLTRIM drops the padding and
// PADL keeps the leftmost three characters or zero-fills on the left. Example: -5 gives "  -5",
// then "-5", then "0-5"; 1234 is cut to "123"; 12345 does not fit width 4, so STR yields "****"
// and the folder "***".
TEST_P(FolderNumberTest, ThreeCharacterClientFolderNumber) {
  const Number broj = Number::integer(GetParam().client, 4);
  EXPECT_EQ(rt::number_text(broj), GetParam().number_text);
  EXPECT_EQ(rt::PADL(rt::ALLTRIM(rt::STR(broj)), 3, "0"), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FolderNumberTest,
    ::testing::Values(FolderNumberCase{0, "0", "000"}, FolderNumberCase{7, "7", "007"},
                      FolderNumberCase{42, "42", "042"}, FolderNumberCase{999, "999", "999"},
                      FolderNumberCase{1234, "1234", "123"}, FolderNumberCase{-5, "-5", "0-5"},
                      FolderNumberCase{-123, "-123", "-12"}, FolderNumberCase{12345, "****", "***"},
                      FolderNumberCase{-1234, "****", "***"}));

// STR right-aligns to the number's width, and the width counts only the integer digits: width 3
// with 2 decimals gives six characters, "  3.14". With no decimals 2.5 and -2.5 round away from
// zero, to 3 and -3.
TEST_F(RoutinesTest, StrUsesTheNumbersOwnWidth) {
  EXPECT_EQ(rt::STR(Number::integer(12, 4)), "  12");
  EXPECT_EQ(rt::STR(Number::integer(12345, 4)), "****");
  EXPECT_EQ(rt::STR(Number::integer(3)), "3");
  EXPECT_EQ(rt::STR(Number::real(3.14159, 3, 2)), "  3.14");
  EXPECT_EQ(rt::STR(Number::real(2.5, 3, 0)), "  3");
  EXPECT_EQ(rt::STR(Number::real(-2.5, 3, 0)), " -3");
}

// as_int truncates toward zero (-9.99 gives -9), clamps values beyond the int64 range to its
// limits and turns NaN into 0.
TEST_F(RoutinesTest, WholePartsOfHugeFractionsSaturate) {
  EXPECT_EQ(Number::real(1e300, 10, 0).as_int(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Number::real(-1e300, 10, 0).as_int(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(Number::real(std::nan(""), 10, 0).as_int(), 0);
  EXPECT_EQ(Number::real(-9.99, 4, 2).as_int(), -9);
}

// Leading spaces, tabs, CRs and LFs are removed, but at the end only spaces go: a trailing tab
// stays. All-blank text becomes empty.
TEST_F(RoutinesTest, Alltrim) {
  EXPECT_EQ(rt::ALLTRIM("   "), "");
  EXPECT_EQ(rt::ALLTRIM(" \t\r\n Ivo Ivić  "), "Ivo Ivić");
  EXPECT_EQ(rt::ALLTRIM("name\t"), "name\t");
  EXPECT_EQ(rt::ALLTRIM("plain"), "plain");
}

// VAL skips leading spaces and tabs, accepts a sign and reads up to the first character that
// cannot continue the number; text with no number gives 0. The result's width follows the digits
// read, so "9999" has width 4.
TEST_F(RoutinesTest, Val) {
  EXPECT_EQ(rt::VAL("").as_int(), 0);
  EXPECT_EQ(rt::VAL("abc").as_int(), 0);
  EXPECT_EQ(rt::VAL("42").as_int(), 42);
  EXPECT_EQ(rt::VAL(" \t-5x").as_int(), -5);
  EXPECT_DOUBLE_EQ(rt::VAL("+3.25 kn").as_double(), 3.25);
  EXPECT_EQ(rt::VAL("9999").width(), 4);
  EXPECT_EQ(rt::number_text(rt::VAL("123")), "123");
}

// Text longer than the length is cut to its leftmost characters, the fill defaults to a space, and
// length 0 gives an empty string.
TEST_F(RoutinesTest, Padl) {
  EXPECT_EQ(rt::PADL("abc", 3, "0"), "abc");
  EXPECT_EQ(rt::PADL("abcd", 3, "0"), "abc");
  EXPECT_EQ(rt::PADL("7", 3, "0"), "007");
  EXPECT_EQ(rt::PADL("7", 3), "  7");
  EXPECT_EQ(rt::PADL("7", 0, "0"), "");
}

// The default format is mm/dd/yy; SETCENTURY follows whether the current format has a four-digit
// year. An empty Date keeps the format's separators and blanks out the digits.
TEST_F(RoutinesTest, DatesThroughTheFormatSetting) {
  const rt::Date march = rt::Date::from_ymd(2015, 3, 5);
  EXPECT_EQ(rt::DTOC(march), "03/05/15");
  rt::SET(rt::set_id::date_format, rt::Value("dd.mm.yy"));
  EXPECT_FALSE(rt::SETCENTURY());
  EXPECT_EQ(rt::DTOC(march), "05.03.15");
  EXPECT_EQ(rt::DTOC(rt::Date::from_ymd(2007, 12, 31)), "31.12.07");
  rt::SET(rt::set_id::date_format, rt::Value("dd.mm.yyyy"));
  EXPECT_TRUE(rt::SETCENTURY());
  EXPECT_EQ(rt::DTOC(march), "05.03.2015");
  EXPECT_EQ(rt::DTOC(rt::Date()), "  .  .    ");
}

// ScopedPlatform puts the fake clock in force for this scope. TIME zero-pads each part to two
// digits.
TEST_F(RoutinesTest, TimeAndTodayComeFromTheLocalClock) {
  ClockPlatform clock;
  os::ScopedPlatform use(clock);
  clock.now = {2016, 2, 29, 0, 0, 0, 0};
  EXPECT_EQ(rt::TIME(), "00:00:00");
  EXPECT_EQ(rt::DATE(), rt::Date::from_ymd(2016, 2, 29));
  clock.now = {2015, 3, 5, 14, 7, 9, 0};
  rt::SET(rt::set_id::date_format, rt::Value("dd.mm.yy"));
  EXPECT_EQ(rt::DTOC(rt::DATE()) + " " + rt::TIME(), "05.03.15 14:07:09");
}

// Invalid dates give an empty Date. 1900 is not a leap year because it is a century year not
// divisible by 400, while 2000 is. Julian day 2451545 is 2000-01-01 in both directions.
TEST_F(RoutinesTest, GregorianCalendar) {
  EXPECT_TRUE(rt::Date::from_ymd(2015, 2, 29).empty());
  EXPECT_FALSE(rt::Date::from_ymd(2016, 2, 29).empty());
  EXPECT_TRUE(rt::Date::from_ymd(1900, 2, 29).empty());
  EXPECT_FALSE(rt::Date::from_ymd(2000, 2, 29).empty());
  EXPECT_EQ(rt::Date::from_ymd(2000, 1, 1).julian(), 2451545);
  const rt::Date back = rt::Date::from_julian(2451545);
  EXPECT_EQ(back.year() * 10000 + back.month() * 100 + back.day(), 20000101);
}

// GETENV returns an empty string for an unset variable and for an empty name. CFILEPATH drops the
// last separator and what follows it, and it accepts both backslashes and slashes.
TEST_F(RoutinesTest, EnvironmentAndProgramPath) {
  EXPECT_EQ(rt::GETENV("DELVOKA_SURELY_UNSET"), "");
  EXPECT_EQ(rt::GETENV(""), "");
  EXPECT_EQ(rt::ZQ_EOL(), "\r\n");
  EXPECT_EQ(rt::CFILEPATH("C:\\App\\prog.exe"), "C:\\App");
  EXPECT_EQ(rt::CFILEPATH("C:\\prog.exe"), "C:");
  EXPECT_EQ(rt::CFILEPATH("/opt/delvoka/delvoka"), "/opt/delvoka");
  EXPECT_FALSE(rt::ZQ_PROGNAME().empty());
}

// Once the standard environment has been provided, COMPUTERNAME and USERNAME are non-empty on any
// host this runs on.
TEST_F(RoutinesTest, TheStandardEnvironmentNamesTheMachineAndUser) {
  os::provide_standard_environment();
  EXPECT_FALSE(rt::GETENV("COMPUTERNAME").empty());
  EXPECT_FALSE(rt::GETENV("USERNAME").empty());
}

}  // namespace
