/*
 * Formats and parses the runtime's values as text. STR lays a Number out in its remembered width
 * and decimals, rounding through fixed_text. VAL reads a number back with a width and decimals
 * chosen so that STR reproduces its text, and number_text joins STR and ALLTRIM. DATE and TIME
 * read the platform's local clock, GETENV and program_path ask the platform, and DTOC writes dates
 * through the date format setting.
 */
#include "runtime/values/routines.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/os/os.h"
#include "runtime/values/settings.h"

namespace rt {

namespace {

// Only the leading scans of ALLTRIM and VAL use this set; ALLTRIM's trailing scan stops at
// anything but a blank.
bool is_leading_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string two_digits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

}  // namespace

std::string fixed_text(double v, int decimals) {
  // Half away from zero; the nudge keeps values such as 2.675, which binary
  // floating point stores a hair below, from rounding down.
  const double scale = std::pow(10.0, decimals);
  double scaled = v * scale;
  // At 2 decimals, 2.675 scales to about 267.49999999999997; adding its magnitude times 1e-14
  // lifts it just above 267.5, which rounds to 268 and prints 2.68.
  scaled += std::copysign(std::fabs(scaled) * 1e-14, scaled);
  const double rounded = std::round(scaled) / scale;
  char buffer[400];
  // A negative value that rounds to zero, such as -0.001 at 2 decimals, leaves -0.0, which would
  // print "-0.00"; the comparison swaps it for plain zero.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded == 0.0 ? 0.0 : rounded);
  return buffer;
}

std::string STR(const Number& n) {
  std::string digits;
  int total = n.width();
  if (n.is_integer()) {
    digits = std::to_string(n.as_int());
  } else if (n.decimals() > 0) {
    digits = fixed_text(n.as_double(), n.decimals());
    // A fraction's width counts only the places before the point, so the total adds room for the
    // point and the decimals: width 2 with 1 decimal gives 4, as in "12.5".
    total = n.width() + 1 + n.decimals();
  } else {
    digits = fixed_text(n.as_double(), 0);
  }
  // An integer 12345 with width 3 gives "***".
  if (static_cast<int>(digits.size()) > total) return std::string(static_cast<std::size_t>(total), '*');
  return std::string(static_cast<std::size_t>(total) - digits.size(), ' ') + digits;
}

std::string ALLTRIM(std::string_view s) {
  std::size_t first = 0;
  while (first < s.size() && is_leading_space(s[first])) ++first;
  std::size_t last = s.size();
  while (last > first && s[last - 1] == ' ') --last;
  return std::string(s.substr(first, last - first));
}

Number VAL(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_leading_space(s[i])) ++i;
  // The text starts here, so a sign belongs to it and counts toward the width.
  const std::size_t start = i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t integer_digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++integer_digits;
  std::size_t decimals = 0;
  bool point = false;
  if (i < s.size() && s[i] == '.') {
    point = true;
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++decimals;
  }
  // A lone sign or point, or no number at all, gives integer 0 of width 1.
  if (integer_digits + decimals == 0) return Number::integer(0);
  const std::string text(s.substr(start, i - start));
  const int width = static_cast<int>(text.size());
  // Eighteen digits always fit in 64 bits, so strtoll cannot overflow; "-42" gives integer -42 of
  // width 3.
  if (!point && integer_digits <= 18) return Number::integer(std::strtoll(text.c_str(), nullptr, 10), width);
  const double value = std::strtod(text.c_str(), nullptr);
  if (!point) return Number::real(value, width, 0);
  // The width leaves out the point and decimals: "-3.25" is 5 bytes with 2 decimals, so width 2,
  // and STR gives back 2 + 1 + 2 = 5 bytes, "-3.25".
  return Number::real(value, width - static_cast<int>(decimals) - 1, static_cast<int>(decimals));
}

std::string PADL(std::string_view s, long long n, std::string_view fill) {
  if (n <= 0) return std::string();
  const auto wanted = static_cast<std::size_t>(n);
  // PADL("7", 3, "0") gives "007"; PADL("abcd", 2) gives "ab".
  if (s.size() >= wanted) return std::string(s.substr(0, wanted));
  const char pad = fill.empty() ? ' ' : fill[0];
  return std::string(wanted - s.size(), pad) + std::string(s);
}

Date DATE() {
  os::LocalDateTime now = os::platform().local_now();
  return Date::from_ymd(now.year, now.month, now.day);
}

std::string TIME() {
  os::LocalDateTime now = os::platform().local_now();
  return two_digits(now.hour) + ":" + two_digits(now.minute) + ":" + two_digits(now.second);
}

std::string DTOC(const Date& d) { return DTOC(d, setting_text(set_id::date_format)); }

std::string DTOC(const Date& d, std::string_view format) {
  format = format.substr(0, 10);
  std::string result;
  std::size_t i = 0;
  auto run_of = [&](char lower) {
    std::size_t run = 0;
    while (i + run < format.size() && (format[i + run] | 0x20) == lower) ++run;
    return run;
  };
  auto put = [&](int value, int width) {
    // The empty date writes blanks of the field's width so the separators stay in place:
    // "dd.mm.yy" gives "  .  .  ".
    if (d.empty()) {
      result.append(static_cast<std::size_t>(width), ' ');
      return;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%0*d", width, width == 2 ? value % 100 : value);
    result += text;
  };
  while (i < format.size()) {
    const char c = static_cast<char>(format[i] | 0x20);
    const std::size_t run = (c == 'd' || c == 'm' || c == 'y') ? run_of(c) : 0;
    // Four or more y take the four-digit year and use up 4 letters: "mm/dd/yyyy" gives
    // "03/05/2015" for 5 March 2015.
    if (c == 'y' && run >= 4) {
      put(d.year(), 4);
      i += 4;
    } else if (run >= 2) {
      put(c == 'd' ? d.day() : c == 'm' ? d.month() : d.year(), 2);
      i += 2;
    } else {
      // A single d, m or y and any other byte are copied as written.
      result += format[i++];
    }
  }
  return result;
}

std::string line_end() { return "\r\n"; }
std::string ZQ_EOL() { return line_end(); }

std::string GETENV(std::string_view name) {
  if (name.empty()) return std::string();
  return os::platform().get_env(std::string(name)).value_or(std::string());
}

std::string program_path() { return os::platform().executable_path(); }
std::string ZQ_PROGNAME() { return program_path(); }

std::string CFILEPATH(std::string_view p) {
  const auto cut = p.find_last_of("\\/:");
  // With no backslash, slash or colon, p has no path part.
  if (cut == std::string_view::npos) return std::string();
  // Up to and including the separator, then without that last character.
  return std::string(p.substr(0, cut));
}

// A whole number that fits its width is its digits: the padding STR would add is what
// ALLTRIM takes off. The grid builds one of these per client.
std::string number_text(const Number& n) {
  if (n.is_integer()) {
    std::string digits = std::to_string(n.as_int());
    // An integer wider than its width goes through STR and comes back as asterisks: 123 of width 2
    // gives "**".
    if (static_cast<int>(digits.size()) <= n.width()) return digits;
  }
  return ALLTRIM(STR(n));
}

}  // namespace rt
