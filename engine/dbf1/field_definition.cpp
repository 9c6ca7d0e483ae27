/*
 * Builds the fields of a new table from the rows of a structure array. Each row's type letter and
 * sizes are mapped to a stored letter, length, decimals and flags, then written as a 32-byte
 * descriptor. The descriptor is read back through read_descriptor, so each Field matches what
 * opening the file would give, and its offset is taken from the running record length. A
 * _NullFlags field follows when any Q field exists. The version byte marks whether the table needs
 * a memo file, whose empty header and name the last two helpers make.
 */
#include "engine/dbf1/field_definition.h"

#include <cmath>

#include "runtime/text/ascii.h"

namespace dbf1 {

namespace {

constexpr unsigned char binary_flag = 4;
constexpr unsigned char system_flag = 1;

// What one row becomes.
struct Definition {
  char letter = 'C';
  std::uint32_t length = 0;
  std::uint32_t decimals = 0;
  unsigned char flags = 0;
  bool counter = false;  // "^" and "+" start at 1 with step 1
  bool memo = false;
};

// Turns a row's size into an unsigned count. Zero, negatives and NaN give 0, since the comparison
// is false for NaN. Fractions are cut, so 12.7 gives 12, and anything from 4294967295 up
// saturates.
std::uint32_t non_negative(const rt::Value& value) {
  const double number = value.number().as_double();
  if (!(number > 0)) return 0;
  return number >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(number);
}

// A memo reference is 4 bytes when 4 is asked for, otherwise 10. is_binary_blank later blanks the
// 10-byte form with spaces and the others with zeros.
std::uint32_t memo_length(std::uint32_t given) { return given == 4 ? 4 : 10; }

// Maps the type character; false for a type not in the list or N/F above 255.
bool map_type(char type, std::uint32_t given, std::uint32_t decimals, Definition& out) {
  // Starts from the row as given, so N and F keep their requested length and decimals; each case
  // below overrides what its type fixes.
  out = Definition{type, given, decimals};
  switch (type) {
    case 'C':
      out.decimals = 0;
      return true;
    case 'L':
      out.length = 1;
      out.decimals = 0;
      return true;
    case 'D':
      out.length = (given == 3 || given == 4) ? given : 8;
      out.decimals = 0;
      return true;
    case 'N':
    case 'F':
      return given <= 255;
    case 'I':
      out.length = (given <= 4 && given >= 1) || given == 8 ? given : 4;
      return true;
    case '2':
    case '4':
      out = {'I', static_cast<std::uint32_t>(type - '0'), 0};
      return true;
    case 'B':
    case '8':
    case 'Z':
      out = {'B', 8, decimals};
      return true;
    case 'Y':
      out = {'I', 8, 4};
      return true;
    case 'T':
      // An 8-byte T becomes an @ timestamp with the binary flag. Any other length gives a 4-byte
      // T, which classify reads as a time of day.
      out = given == 8 ? Definition{'@', 8, 0, binary_flag} : Definition{'T', 4, 0};
      return true;
    case '@':
      out = {'@', 8, 0, binary_flag};
      return true;
    case '=':
      out = {'=', 8, 0};
      return true;
    case '^':
      out = {'^', 8, 0, 0, true};
      return true;
    case '+':
      out = {'+', 4, 0, 0, true};
      return true;
    case 'Q':
      // Q lengths are clamped to 1..255, so 0 gives 1 and 300 gives 255.
      out = {'Q', given == 0 ? 1 : (given > 255 ? 255 : given), 0};
      return true;
    case 'V': {
      // V lengths below 3, and 5, become 6. A V longer than 5 bytes counts as memo and so makes
      // the version 0xF5.
      const std::uint32_t length = (given < 3 || given == 5) ? 6 : given;
      out = {'V', length, 0, 0, false, length > 5};
      return true;
    }
    case 'M':
      out = {'M', memo_length(given), 0, 0, false, true};
      return true;
    case 'P':
    case 'W':
    case 'G':
      out = {type, memo_length(given), 0, binary_flag, false, true};
      return true;
    default:
      return false;
  }
}

void put_descriptor(std::vector<unsigned char>& bytes, const std::string& name, const Definition& definition,
                    std::uint32_t place_in_record) {
  unsigned char descriptor[descriptor_size] = {};
  // Name bytes past 11 are dropped. Unused bytes stay zero, which stored_field_name treats as the
  // end of the name.
  for (std::size_t i = 0; i < name.size() && i < 11; ++i) descriptor[i] = static_cast<unsigned char>(name[i]);
  descriptor[11] = static_cast<unsigned char>(definition.letter);
  put_u32(&descriptor[12], place_in_record);
  descriptor[16] = static_cast<unsigned char>(definition.length & 0xFF);
  // For C the decimals byte carries the length's high byte: a length of 300 stores 44 in byte 16
  // and 1 in byte 17.
  descriptor[17] = static_cast<unsigned char>(definition.letter == 'C' ? definition.length >> 8
                                                                       : (definition.decimals & 0xFF));
  descriptor[18] = definition.flags;
  if (definition.counter) {
    // Counter fields store a next value of 1 in bytes 19 to 22 and a step of 1 in byte 23.
    put_u32(&descriptor[19], 1);
    descriptor[23] = 1;
  }
  bytes.insert(bytes.end(), descriptor, descriptor + descriptor_size);
}

// The field as the driver reads it back.
Field field_of(const unsigned char* descriptor, std::uint32_t offset) {
  Field field;
  // With extended false, the Field's flags come back 0 even though byte 18 holds them.
  read_descriptor(descriptor, false, field);
  field.offset = offset;
  return field;
}

}  // namespace

std::string defined_field_name(const std::string& given) {
  std::size_t first = 0;
  while (first < given.size() && rt::is_blank_space(given[first])) ++first;
  std::string name = given.substr(first, max_field_name);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return rt::ascii_upper(name);
}

DefinitionOutcome define_table(const rt::Array& rows, NewTable& table) {
  // Byte 0 of each record is the deleted flag, so the first field starts at offset 1. 64 bits keep
  // the running sum from wrapping before the length check.
  std::uint64_t record_length = 1;
  std::uint32_t varchars = 0;
  bool memo = false;
  for (const rt::Value& row : rows) {
    const rt::Array& element = row.array();
    const std::string& type_text = element[1].text();
    const char type = type_text.empty() ? '\0' : rt::ascii_upper(type_text[0]);
    Definition definition;
    // The type is checked before the name, so a row with an unknown type and a blank name gives
    // refused_type. On any failure, descriptors and fields from earlier rows stay in table.
    if (!map_type(type, non_negative(element[2]), non_negative(element[3]), definition))
      return DefinitionOutcome::refused_type;
    const std::string name = defined_field_name(element[0].text());
    if (name.empty()) return DefinitionOutcome::silent_failure;
    if (record_length + definition.length > max_record_length) return DefinitionOutcome::silent_failure;
    // Row descriptors record a place of 0; the real offset is kept only in the Field.
    put_descriptor(table.descriptor_bytes, name, definition, 0);
    table.fields.push_back(field_of(&table.descriptor_bytes[table.descriptor_bytes.size() - descriptor_size],
                                    static_cast<std::uint32_t>(record_length)));
    record_length += definition.length;
    varchars += definition.letter == 'Q' ? 1 : 0;
    memo = memo || definition.memo;
  }
  if (varchars > 0) {
    // One null-flag bit per Q field, so 9 Q fields need (9+7)/8 = 2 bytes.
    const Definition flags{'0', (varchars + 7) / 8, 0, system_flag};
    if (record_length + flags.length > max_record_length) return DefinitionOutcome::silent_failure;
    // The name is exactly ten characters. Read back it becomes _NULLFLAGS, the only name classify
    // accepts for type 0.
    put_descriptor(table.descriptor_bytes, "_NullFlags", flags, static_cast<std::uint32_t>(record_length));
    table.fields.push_back(field_of(&table.descriptor_bytes[table.descriptor_bytes.size() - descriptor_size],
                                    static_cast<std::uint32_t>(record_length)));
  }
  table.version = memo ? 0xF5 : 0x03;
  return DefinitionOutcome::ok;
}

std::string empty_memo_file() {
  std::string bytes(512, '\0');
  bytes[3] = 8;     // next free block (big-endian): the header fills blocks 0 to 7
  bytes[7] = 0x40;  // block size 64 (big-endian)
  return bytes;
}

std::string memo_file_name(const std::string& table_path) {
  std::size_t start = table_path.find_last_of("\\/:");
  start = start == std::string::npos ? 0 : start + 1;
  const std::size_t dot = table_path.rfind('.');
  // Only a dot after the last \, / or : starts an extension. So a/t.dbf gives a/t.fpt, d.v/t gives
  // d.v/t.fpt, and t.x.dbf gives t.x.fpt.
  const std::string stem =
      (dot != std::string::npos && dot >= start) ? table_path.substr(0, dot) : table_path;
  return stem + ".fpt";
}

}  // namespace dbf1
