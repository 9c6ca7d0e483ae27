// The values the system's routines pass around: NIL, logicals, numbers that carry a
// display width and decimals, texts of 8-bit bytes, dates and arrays.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rt {

struct Nil {
  bool operator==(const Nil&) const = default;
};

// A number remembers how it is shown: STR uses its width and decimals.
class Number {
 public:
  Number() = default;
  // A whole number computed by a routine: as wide as its value needs.
  static Number integer(std::int64_t value);
  static Number integer(std::int64_t value, int width);
  // A fraction (or a number read as one) with its display width and decimals.
  static Number real(double value, int width, int decimals);

  bool is_integer() const { return integral_; }
  // The whole part; a fraction beyond the 64-bit range (or not finite) saturates.
  std::int64_t as_int() const { return integral_ ? int_ : whole_part(real_); }
  double as_double() const { return integral_ ? static_cast<double>(int_) : real_; }
  int width() const { return width_; }
  int decimals() const { return decimals_; }

  bool operator==(const Number& other) const { return as_double() == other.as_double(); }

 private:
  static std::int64_t whole_part(double value);
  bool integral_ = true;
  std::int64_t int_ = 0;
  double real_ = 0.0;
  int width_ = 1;
  int decimals_ = 0;
};

// A calendar day on the astronomical Julian day count, or the empty date.
class Date {
 public:
  Date() = default;
  static Date from_julian(std::int64_t day) { return Date(day); }
  // The empty date when year, month and day do not name a Gregorian day of 0..9999.
  static Date from_ymd(int year, int month, int day);
  static bool valid_ymd(int year, int month, int day);

  bool empty() const { return julian_ == 0; }
  std::int64_t julian() const { return julian_; }
  int year() const;
  int month() const;
  int day() const;

  bool operator==(const Date& other) const = default;

 private:
  explicit Date(std::int64_t day) : julian_(day) {}
  std::int64_t julian_ = 0;
};

class Value;
using Array = std::vector<Value>;

class Value {
 public:
  Value() = default;
  Value(Nil) {}                                                // NOLINT
  Value(bool logical) : data_(logical) {}                      // NOLINT
  Value(Number number) : data_(number) {}                      // NOLINT
  Value(int number) : data_(Number::integer(number)) {}        // NOLINT
  Value(long number) : data_(Number::integer(number)) {}       // NOLINT
  Value(long long number) : data_(Number::integer(number)) {}  // NOLINT
  Value(std::string text) : data_(std::move(text)) {}          // NOLINT
  Value(const char* text) : data_(std::string(text)) {}        // NOLINT
  Value(Date date) : data_(date) {}                            // NOLINT
  Value(Array array) : data_(std::move(array)) {}              // NOLINT

  bool is_nil() const { return std::holds_alternative<Nil>(data_); }
  bool is_logical() const { return std::holds_alternative<bool>(data_); }
  bool is_number() const { return std::holds_alternative<Number>(data_); }
  bool is_text() const { return std::holds_alternative<std::string>(data_); }
  bool is_date() const { return std::holds_alternative<Date>(data_); }
  bool is_array() const { return std::holds_alternative<Array>(data_); }

  // The accessors require the matching kind.
  bool logical() const { return std::get<bool>(data_); }
  const Number& number() const { return std::get<Number>(data_); }
  const std::string& text() const { return std::get<std::string>(data_); }
  const Date& date() const { return std::get<Date>(data_); }
  const Array& array() const { return std::get<Array>(data_); }
  Array& array() { return std::get<Array>(data_); }

  // The type letter: U (NIL), L, N, C, D, A.
  char type_letter() const;

  bool operator==(const Value& other) const { return data_ == other.data_; }

 private:
  std::variant<Nil, bool, Number, std::string, Date, Array> data_;
};

}  // namespace rt
