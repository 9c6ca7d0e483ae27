/*
 * Converts the binary field kinds between stored bytes and runtime values: little-endian integers
 * and currency, doubles, times of day, timestamps and UTF-16 text. binary_number and
 * store_binary_number share integer_size to choose a field's byte count, with sign_extend and fits
 * to read and range-check it; store_time sends timestamps to store_timestamp, which shares
 * parse_clock with the time-of-day path. get_le and put_le are the byte primitives under all of
 * them.
 */
#include "engine/dbf1/binary_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/dbf1/field_codec.h"
#include "runtime/os/os.h"
#include "runtime/text/codepage.h"

namespace dbf1 {

namespace {

constexpr std::int64_t day_milliseconds = 86400000;

// Row versions use 8 bytes, auto-increments 4 and currency its declared length; other integers use
// their length when it is up to 4 or exactly 8, and 4 otherwise, so a 6-byte field reads only its
// first 4 bytes.
std::size_t integer_size(const Field& field) {
  switch (field.kind) {
    case Kind::row_version:
      return 8;
    case Kind::auto_increment:
      return 4;
    case Kind::currency:
      return field.length;
    default:
      return (field.length <= 4 || field.length == 8) ? field.length : 4;
  }
}

int integer_width(std::size_t size) {
  // Display widths indexed by byte count, so a 4-byte integer shows in 11 places; the index must
  // be 0 to 8.
  static constexpr int widths[] = {0, 4, 6, 8, 11, 13, 16, 18, 20};
  return widths[size];
}

std::int64_t sign_extend(std::uint64_t raw, std::size_t size) {
  if (size >= 8) return static_cast<std::int64_t>(raw);
  const std::uint64_t sign = std::uint64_t{1} << (8 * size - 1);
  // Flipping then subtracting the sign bit extends it: for size 2 and raw 0xFFFF, sign is 0x8000
  // and (0xFFFF ^ 0x8000) - 0x8000 wraps to -1.
  return static_cast<std::int64_t>((raw ^ sign) - sign);
}

bool fits(double value, std::size_t size) {
  if (!std::isfinite(value)) return false;
  // For size 4 the limit is 2^31, so -2147483648 through 2147483647 fit; NaN and infinities never
  // do.
  const double limit = std::ldexp(1.0, static_cast<int>(8 * size - 1));
  return value >= -limit && value < limit;
}

// Parses "hh:mm:ss" with optional ".fff" at text[pos]; false when malformed.
bool parse_clock(const std::string& text, std::size_t pos, std::int64_t& milliseconds) {
  int hour = 0, minute = 0, second = 0, milli = 0, used = 0;
  // %n records how many characters the clock used; anything left over must be a point and digits.
  // "12:30:05.250" gives 45005250.
  if (std::sscanf(text.c_str() + pos, "%2d:%2d:%2d%n", &hour, &minute, &second, &used) != 3) return false;
  if (text.size() > pos + used && std::sscanf(text.c_str() + pos + used, ".%3d", &milli) != 1) return false;
  if (hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0 || milli < 0)
    return false;
  milliseconds = ((hour * 60 + minute) * 60 + second) * 1000LL + milli;
  return true;
}

void put_timestamp(char* bytes, std::int64_t day, std::int64_t milliseconds) {
  put_le(bytes, 4, static_cast<std::uint64_t>(day));
  put_le(bytes + 4, 4, static_cast<std::uint64_t>(milliseconds));
}

bool store_timestamp(char* bytes, const rt::Value& value) {
  if (value.is_date()) {
    put_timestamp(bytes, value.date().julian(), 0);
    return true;
  }
  if (!value.is_text()) return false;
  const std::string& text = value.text();
  if (text.empty()) {
    put_timestamp(bytes, 0, 0);
    return true;
  }
  int year = 0, month = 0, day = 0;
  std::int64_t milliseconds = 0;
  // The text must be at least 19 characters in the form "YYYY-MM-DD hh:mm:ss", with a space at
  // index 10; the clock is read from index 11.
  if (text.size() < 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d", &year, &month, &day) != 3 ||
      text[10] != ' ')
    return false;
  const rt::Date date = rt::Date::from_ymd(year, month, day);
  if (date.empty() || !parse_clock(text, 11, milliseconds)) return false;
  put_timestamp(bytes, date.julian(), milliseconds);
  return true;
}

}  // namespace

std::uint64_t get_le(const char* bytes, std::size_t size) {
  std::uint64_t value = 0;
  // Reads from the highest byte down so byte 0 ends least significant: {0x34, 0x12} gives 0x1234;
  // sizes above 8 read only 8 bytes.
  for (std::size_t i = size < 8 ? size : 8; i-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

void put_le(char* bytes, std::size_t size, std::uint64_t value) {
  for (std::size_t i = 0; i < size && i < 8; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
}

rt::Number binary_number(const Field& field, const char* bytes) {
  if (field.kind == Kind::double_float) {
    double value = 0;
    std::memcpy(&value, bytes, sizeof value);
    const int width = field.decimals > 0 ? 20 - field.decimals - 1 : 20;
    return rt::Number::real(value, width > 0 ? width : 0, field.decimals);
  }
  const std::size_t size = integer_size(field);
  const std::int64_t raw = sign_extend(get_le(bytes, size), size);
  if (field.decimals == 0) return rt::Number::integer(raw, integer_width(size));
  // Scaled integers divide by 10^decimals: an 8-byte currency raw 123456 with 4 decimals reads as
  // 12.3456, width 20 - 4 - 1 = 15.
  const double value = static_cast<double>(raw) / std::pow(10.0, field.decimals);
  const int width = integer_width(size) - field.decimals - 1;
  return rt::Number::real(value, width > 0 ? width : 0, field.decimals);
}

bool store_binary_number(const Field& field, char* bytes, const rt::Number& number) {
  if (field.kind == Kind::double_float) {
    const double value = number.as_double();
    std::memcpy(bytes, &value, sizeof value);
    return true;
  }
  const std::size_t size = integer_size(field);
  if (number.is_integer() && field.decimals == 0) {
    const std::int64_t value = number.as_int();
    // An 8-byte field skips the range check, since every int64 fits.
    if (size < 8 && !fits(static_cast<double>(value), size)) return false;
    put_le(bytes, size, static_cast<std::uint64_t>(value));
    return true;
  }
  // Scaled values round half away from zero: 2.25 with 1 decimal scales to 22.5 and is stored as
  // 23.
  const double scaled = std::round(number.as_double() * std::pow(10.0, field.decimals));
  if (!fits(scaled, size)) return false;
  put_le(bytes, size, static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled)));
  return true;
}

std::string time_of_day_text(std::uint64_t milliseconds) {
  // Values wrap at a day; 3723004 gives "01:02:03.004".
  const std::uint64_t ms = milliseconds % static_cast<std::uint64_t>(day_milliseconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", static_cast<unsigned>(ms / 3600000),
                static_cast<unsigned>(ms / 60000 % 60), static_cast<unsigned>(ms / 1000 % 60),
                static_cast<unsigned>(ms % 1000));
  return text;
}

std::string timestamp_text(const char* bytes8) {
  // The day word is read as signed 32 bits and any day of 0 or below gives empty text, matching
  // the empty text that stores day 0.
  const auto day = static_cast<std::int64_t>(static_cast<std::int32_t>(get_le(bytes8, 4)));
  if (day <= 0) return std::string();
  const rt::Date date = rt::Date::from_julian(day);
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d ", date.year() % 10000, date.month(), date.day());
  return text + time_of_day_text(get_le(bytes8 + 4, 4));
}

bool store_time(const Field& field, char* bytes, const rt::Value& value) {
  if (field.kind != Kind::time_of_day) return store_timestamp(bytes, value);
  std::int64_t milliseconds = 0;
  if (value.is_number()) {
    milliseconds = value.number().as_int();
    // Numbers must lie from 0 up to one millisecond before midnight.
    if (milliseconds < 0 || milliseconds >= day_milliseconds) return false;
  } else if (!value.is_text() || !parse_clock(value.text(), 0, milliseconds)) {
    return false;
  }
  put_le(bytes, 4, static_cast<std::uint64_t>(milliseconds));
  return true;
}

std::string utf16_to_text(const char* bytes, std::size_t length) {
  std::string text;
  text.reserve(length / 2);
  // Each byte pair is one UTF-16 unit; an odd last byte is ignored, a zero unit becomes a space
  // and an unmapped one becomes "?".
  for (std::size_t i = 0; i + 1 < length; i += 2) {
    const auto unit = static_cast<char32_t>(get_le(bytes + i, 2));
    const int byte = unit == 0 ? ' ' : rt::unicode_to_cp1250(unit);
    text.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return text;
}

void text_to_utf16(const std::string& text, char* bytes, std::size_t length) {
  std::size_t i = 0;
  // Shorter text is padded with UTF-16 spaces and longer text is cut; an odd leftover byte is
  // zeroed.
  for (std::size_t c = 0; i + 1 < length; i += 2, ++c) {
    const char32_t unit = c < text.size() ? rt::cp1250_to_unicode(static_cast<unsigned char>(text[c])) : U' ';
    put_le(bytes + i, 2, unit <= 0xFFFF ? unit : U'?');
  }
  if (i < length) bytes[i] = 0;
}

void stamp_now(char* bytes8) {
  const os::LocalDateTime now = os::platform().local_now();
  const rt::Date today = rt::Date::from_ymd(now.year, now.month, now.day);
  put_timestamp(bytes8, today.julian(),
                ((now.hour * 60 + now.minute) * 60 + now.second) * 1000LL + now.millisecond);
}

}  // namespace dbf1
