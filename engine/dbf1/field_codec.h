// The encodings of field values in a record: what a field's bytes read as, and what
// writing a value stores. Works on a record buffer only; raises nothing.
#pragma once

#include <optional>

#include "engine/dbf1/layout.h"
#include "runtime/values/value.h"

namespace dbf1 {

// The value of a field. NIL for a kind without a decoding here (memo references: no
// memo-file driver is part of the system); every other kind gives a value.
rt::Value decode_field(const Field& field, const char* record);

enum class EncodeResult { ok, wrong_type, too_wide };

// Stores a value into a field. On wrong_type the field is unchanged; on too_wide a
// numeric field (N, F) is filled with "*" and a binary one is unchanged.
EncodeResult encode_field(const Field& field, char* record, const rt::Value& value);

// Fills a field with its blank value (blanks, or zero bytes for binary kinds).
void blank_field(const Field& field, char* record);

// Reads a decimal number as an N or F field holds it.
rt::Number parse_numeric(const char* text, std::size_t length, int decimals, bool exponent);

// The modification-time encoding for "now": Julian day and milliseconds.
void stamp_now(char* bytes8);

}  // namespace dbf1
