// Encodings of the binary and Unicode field kinds (I, B, Y, T, "@", "=", "^", "+",
// and the UTF-16 types), which no table of the tool uses but which a table may carry.
//
// Chosen encodings: integers and currency are signed little-endian, scaled by 10 to
// the decimals; B is an IEEE 754 double; a time of day is milliseconds after midnight
// and reads as "hh:mm:ss.fff"; a timestamp is a Julian day and milliseconds (two
// 32-bit words) and reads as "YYYY-MM-DD hh:mm:ss.fff" ("" for day 0); Unicode fields
// hold UTF-16LE and read as Windows-1250 text ("?" where the code page lacks a sign).
#pragma once

#include <cstdint>
#include <string>

#include "engine/dbf1/layout.h"
#include "runtime/values/value.h"

namespace dbf1 {

std::uint64_t get_le(const char* bytes, std::size_t size);
void put_le(char* bytes, std::size_t size, std::uint64_t value);

rt::Number binary_number(const Field& field, const char* bytes);
// False when the number does not fit the field; the field is then unchanged.
bool store_binary_number(const Field& field, char* bytes, const rt::Number& number);

std::string time_of_day_text(std::uint64_t milliseconds);
std::string timestamp_text(const char* bytes8);
// Accepts the text forms above, a date for a timestamp, or a number of milliseconds
// for a time of day; false for anything else.
bool store_time(const Field& field, char* bytes, const rt::Value& value);

std::string utf16_to_text(const char* bytes, std::size_t length);
void text_to_utf16(const std::string& text, char* bytes, std::size_t length);

}  // namespace dbf1
