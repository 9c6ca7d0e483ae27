/*
 * Builds Numbers and converts Dates between calendar days and Julian day numbers. A Date stores
 * only its day number, with 0 as the empty date, and year, month and day each run split_julian
 * again. type_letter names a Value's kind from the variant's alternative index.
 */
#include "runtime/values/value.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace rt {

namespace {

int digits_of(std::int64_t value) {
  // The sign counts as a digit, so -42 gives 3.
  std::string text = std::to_string(value);
  return static_cast<int>(text.size());
}

// Gregorian calendar to Julian day number (valid for years 0..9999).
std::int64_t to_julian(int year, int month, int day) {
  // a is 1 for January and February, so the count runs from March and a leap day falls at the
  // year's end; 2000-01-01 gives 2451545.
  std::int64_t a = (14 - month) / 12;
  std::int64_t y = year + 4800 - a;
  std::int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void split_julian(std::int64_t jdn, int& year, int& month, int& day) {
  std::int64_t a = jdn + 32044;
  std::int64_t b = (4 * a + 3) / 146097;
  std::int64_t c = a - 146097 * b / 4;
  std::int64_t d = (4 * c + 3) / 1461;
  std::int64_t e = c - 1461 * d / 4;
  std::int64_t m = (5 * e + 2) / 153;
  // Undoes to_julian: 2451545 gives day 1, month 1, year 2000.
  day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

}  // namespace

std::int64_t Number::whole_part(double value) {
  constexpr double limit = 9223372036854775807.0;  // 2^63, the first double past the range
  // NaN gives 0; the cast below truncates toward zero, so -2.7 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= limit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

Number Number::integer(std::int64_t value) { return integer(value, digits_of(value)); }

Number Number::integer(std::int64_t value, int width) {
  Number number;
  number.integral_ = true;
  number.int_ = value;
  number.width_ = width;
  return number;
}

Number Number::real(double value, int width, int decimals) {
  Number number;
  number.integral_ = false;
  number.real_ = value;
  number.width_ = width;
  number.decimals_ = decimals;
  return number;
}

bool Date::valid_ymd(int year, int month, int day) {
  static constexpr int days_in_month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // 1900 is not a leap year; 2000 is.
  const bool leap = (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
  const int last = days_in_month[month - 1] + ((month == 2 && leap) ? 1 : 0);
  return day <= last;
}

Date Date::from_ymd(int year, int month, int day) {
  // Year 0 January 1 is day 1721060, so every valid date lies well above 0 and cannot be taken for
  // the empty date.
  return valid_ymd(year, month, day) ? Date(to_julian(year, month, day)) : Date();
}

int Date::year() const {
  int y = 0, m = 0, d = 0;
  if (!empty()) split_julian(julian_, y, m, d);
  return y;
}

int Date::month() const {
  int y = 0, m = 0, d = 0;
  if (!empty()) split_julian(julian_, y, m, d);
  return m;
}

int Date::day() const {
  int y = 0, m = 0, d = 0;
  if (!empty()) split_julian(julian_, y, m, d);
  return d;
}

char Value::type_letter() const {
  static constexpr char letters[] = {'U', 'L', 'N', 'C', 'D', 'A'};
  // The letters follow the variant's order Nil, bool, Number, string, Date, Array; changing either
  // order breaks the other.
  return letters[data_.index()];
}

}  // namespace rt
