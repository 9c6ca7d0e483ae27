/*
 * Turns the bytes of one field in a record buffer into a runtime value and back. decode_field and
 * encode_field switch on the field's kind at its offset, handling character, numeric, date and
 * logical kinds here and passing binary, time and UTF-16 kinds to the binary-value helpers.
 * parse_numeric reads the padded text of numeric fields, encode_numeric writes it right-aligned,
 * and blank_field fills a field with its empty form; encoders report wrong_type or too_wide
 * instead of raising.
 */
#include "engine/dbf1/field_codec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/dbf1/binary_values.h"
#include "runtime/values/routines.h"

namespace dbf1 {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of a run of digits (and at most one point) taken as a double; used when a
// number is a fraction or too long for 64 bits.
double parse_double(const char* first, const char* last) {
  double value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  (void)end;
  // A text that does not parse gives 0 instead of an error.
  return error == std::errc() ? value : 0.0;
}

std::string numeric_text(const rt::Number& number, int decimals) {
  if (number.is_integer()) {
    std::string text = std::to_string(number.as_int());
    // Integers get the field's decimals as zeros: 5 with 2 decimals becomes "5.00".
    if (decimals > 0) text += "." + std::string(static_cast<std::size_t>(decimals), '0');
    return text;
  }
  // Infinities and NaN give empty text, which encode_numeric stores as stars.
  if (!std::isfinite(number.as_double())) return std::string();
  return rt::fixed_text(number.as_double(), decimals);
}

rt::Value decode_date8(const char* bytes) {
  int part[8];
  // Each of the 8 characters is taken as one digit of YYYYMMDD by subtracting '0', and the date is
  // built from those parts.
  for (int i = 0; i < 8; ++i) part[i] = bytes[i] - '0';
  const int year = part[0] * 1000 + part[1] * 100 + part[2] * 10 + part[3];
  const int month = part[4] * 10 + part[5];
  const int day = part[6] * 10 + part[7];
  return rt::Date::from_ymd(year, month, day);
}

void encode_date8(const rt::Date& date, char* bytes) {
  if (date.empty()) {
    std::memset(bytes, ' ', 8);
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year() % 10000, date.month(), date.day());
  std::memcpy(bytes, text, 8);
}

void copy_text(const std::string& text, char* bytes, std::size_t length) {
  // Longer text is cut to the field length; shorter text is padded with spaces.
  const std::size_t n = text.size() < length ? text.size() : length;
  std::memcpy(bytes, text.data(), n);
  std::memset(bytes + n, ' ', length - n);
}

EncodeResult encode_numeric(const Field& field, char* bytes, const rt::Number& number) {
  const std::string text = numeric_text(number, field.decimals);
  // Text that is empty or wider than the field fills it with '*' and reports too_wide; otherwise
  // it is right-aligned, so "5.00" in 6 bytes becomes "  5.00".
  if (text.empty() || text.size() > field.length) {
    std::memset(bytes, '*', field.length);
    return EncodeResult::too_wide;
  }
  const std::size_t pad = field.length - text.size();
  std::memset(bytes, ' ', pad);
  std::memcpy(bytes + pad, text.data(), text.size());
  return EncodeResult::ok;
}

rt::Value decode_text_kind(const Field& field, const char* bytes) {
  switch (field.kind) {
    case Kind::unicode_text:
    case Kind::unicode_var:
      return rt::Value(utf16_to_text(bytes, field.length));
    case Kind::time_of_day:
      return rt::Value(time_of_day_text(get_le(bytes, 4)));
    case Kind::timestamp:
    case Kind::modified_time:
      return rt::Value(timestamp_text(bytes));
    default:
      return rt::Value(std::string(bytes, field.length));
  }
}

EncodeResult encode_text_kind(const Field& field, char* bytes, const rt::Value& value) {
  if (!value.is_text()) return EncodeResult::wrong_type;
  switch (field.kind) {
    case Kind::unicode_text:
    case Kind::unicode_var:
      text_to_utf16(value.text(), bytes, field.length);
      break;
    default:
      copy_text(value.text(), bytes, field.length);
      break;
  }
  return EncodeResult::ok;
}

}  // namespace

rt::Number parse_numeric(const char* text, std::size_t length, int decimals, bool exponent) {
  const char* p = text;
  const char* end = text + length;
  while (p < end && is_space(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* digits = p;
  bool point = false;
  std::int64_t whole = 0;
  int whole_digits = 0;
  for (; p < end; ++p) {
    if (is_digit(*p)) {
      // Up to 18 whole digits build an exact int64; further digits are only counted, which sends
      // the value to the double path.
      if (!point && whole_digits < 18) whole = whole * 10 + (*p - '0');
      if (!point) ++whole_digits;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  const char* number_end = p;
  // Only floating fields take an exponent, and only when digits follow the E and its optional
  // sign; the exponent forces the double path.
  if (exponent && p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '-' || *q == '+')) ++q;
    if (q < end && is_digit(*q)) {
      while (q < end && is_digit(*q)) ++q;
      number_end = q;
      point = true;  // an exponent makes a fraction of it
    }
  }
  const int size = static_cast<int>(length);
  // "   42" in 5 bytes with no decimals gives integer 42 of width 5; an all-blank field gives
  // integer 0.
  if (!point && whole_digits <= 18 && decimals == 0)
    return rt::Number::integer(negative ? -whole : whole, size);
  double value =
      (!point && whole_digits <= 18) ? static_cast<double>(whole) : parse_double(digits, number_end);
  if (negative) value = -value;
  // " 123.45" in 7 bytes with 2 decimals parses 123.45 as a double with width 7 - 2 - 1 = 4.
  if (decimals > 0)
    return rt::Number::real(value, size - decimals - 1 > 0 ? size - decimals - 1 : 0, decimals);
  return rt::Number::real(value, size, 0);
}

rt::Value decode_field(const Field& field, const char* record) {
  const char* bytes = record + field.offset;
  switch (field.kind) {
    case Kind::character:
      return rt::Value(std::string(bytes, field.length));
    case Kind::numeric:
      return rt::Value(parse_numeric(bytes, field.length, field.decimals, false));
    case Kind::floating:
      return rt::Value(parse_numeric(bytes, field.length, field.decimals, true));
    case Kind::date:
      return decode_date8(bytes);
    case Kind::date_binary:
      // Binary dates hold a Julian day number little-endian across the field's bytes.
      return rt::Value(rt::Date::from_julian(static_cast<std::int64_t>(get_le(bytes, field.length))));
    case Kind::logical: {
      const char c = bytes[0];
      // Only T, t, Y and y read as true; every other byte, a blank included, reads false.
      return rt::Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    case Kind::integer:
    case Kind::currency:
    case Kind::row_version:
    case Kind::auto_increment:
    case Kind::double_float:
      return rt::Value(binary_number(field, bytes));
    case Kind::memo:
    case Kind::unicode_memo:
      // Memo kinds read as NIL here; their contents are not decoded by this function.
      return rt::Value();
    default:
      // Kinds not listed above, such as varchar and variant, go to the text decoder, which returns
      // their raw bytes.
      return decode_text_kind(field, bytes);
  }
}

EncodeResult encode_field(const Field& field, char* record, const rt::Value& value) {
  char* bytes = record + field.offset;
  switch (field.kind) {
    case Kind::character:
    case Kind::varchar:
    case Kind::variant:
    case Kind::unicode_text:
    case Kind::unicode_var:
      return encode_text_kind(field, bytes, value);
    case Kind::numeric:
    case Kind::floating:
      if (!value.is_number()) return EncodeResult::wrong_type;
      return encode_numeric(field, bytes, value.number());
    case Kind::date:
    case Kind::date_binary:
      if (!value.is_date()) return EncodeResult::wrong_type;
      if (field.kind == Kind::date)
        encode_date8(value.date(), bytes);
      else
        put_le(bytes, field.length, static_cast<std::uint64_t>(value.date().julian()));
      return EncodeResult::ok;
    case Kind::logical:
      if (!value.is_logical()) return EncodeResult::wrong_type;
      bytes[0] = value.logical() ? 'T' : 'F';
      return EncodeResult::ok;
    case Kind::integer:
    case Kind::currency:
    case Kind::row_version:
    case Kind::auto_increment:
    case Kind::double_float:
      if (!value.is_number()) return EncodeResult::wrong_type;
      // A number outside the binary field's range leaves the field unchanged and reports too_wide.
      return store_binary_number(field, bytes, value.number()) ? EncodeResult::ok : EncodeResult::too_wide;
    case Kind::time_of_day:
    case Kind::timestamp:
    case Kind::modified_time:
      // Any failed time conversion, malformed text included, reports wrong_type.
      return store_time(field, bytes, value) ? EncodeResult::ok : EncodeResult::wrong_type;
    default:
      return EncodeResult::wrong_type;  // memo references and the system column
  }
}

void blank_field(const Field& field, char* record) {
  // Fields that is_binary_blank selects are cleared to zero bytes; all others are filled with
  // spaces.
  std::memset(record + field.offset, is_binary_blank(field) ? 0 : ' ', field.length);
}

}  // namespace dbf1
