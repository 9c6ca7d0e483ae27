// The table file layout: the 32-byte table header, the 32-byte field descriptors and
// the rules that decide which files the driver accepts. Nothing here touches a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbf1 {

inline constexpr std::size_t header_size = 32;
inline constexpr std::size_t descriptor_size = 32;
inline constexpr unsigned char header_terminator = 0x0D;
inline constexpr unsigned char end_of_file_marker = 0x1A;
inline constexpr std::uint32_t max_record_length = 65535;
inline constexpr std::uint32_t max_header_length = 65535;
inline constexpr std::size_t max_field_name = 10;

// Byte offsets inside the table header.
namespace at {
inline constexpr std::size_t version = 0;
inline constexpr std::size_t update_year = 1;
inline constexpr std::size_t record_count = 4;
inline constexpr std::size_t header_length = 8;
inline constexpr std::size_t record_length = 10;
inline constexpr std::size_t table_flags = 28;
}  // namespace at

using HeaderBytes = std::array<unsigned char, header_size>;

std::uint16_t get_u16(const unsigned char* p);
std::uint32_t get_u32(const unsigned char* p);
void put_u16(unsigned char* p, std::uint16_t value);
void put_u32(unsigned char* p, std::uint32_t value);

// What the version byte says about a table.
struct Variant {
  bool accepted = false;
  bool extended = false;    // 0x30, 0x31, 0x32
  bool enciphered = false;  // 0x06, 0x86, 0xE6, 0xF6
};
Variant variant_of(unsigned char version);
// The version byte a header rewrite stores for a table read with `version`: a plain
// table always gets 0x03 back (also when it was read as 0x07).
unsigned char rewritten_version(unsigned char version);

// The kind of a field, decided once from its type letter and length.
enum class Kind : std::uint8_t {
  character,       // C
  numeric,         // N
  floating,        // F
  date,            // D of 8 bytes
  date_binary,     // D of 3 or 4 bytes: a little-endian Julian day number
  logical,         // L
  integer,         // I, 2, 4
  double_float,    // B, 8
  currency,        // Y
  time_of_day,     // T of 4 bytes
  timestamp,       // T of 8 bytes, @
  modified_time,   // =
  row_version,     // ^
  auto_increment,  // +
  varchar,         // Q
  variant,         // V
  memo,            // M, P, W, G
  unicode_text,    // 0x1A
  unicode_var,     // 0x1B
  unicode_memo,    // 0x1C
  null_flags,      // 0 (_NullFlags)
};

struct Field {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // the descriptor's type letter
  Kind kind = Kind::character;
  std::uint32_t length = 0;  // bytes in the record (after the tolerated corrections)
  std::uint8_t decimals = 0;
  std::uint8_t flags = 0;    // descriptor byte 18, read only for the extended variant
  std::uint32_t offset = 0;  // in the record; the deleted flag is byte 0
};

enum class DescriptorVerdict { ok, empty_name, unknown_type, refused_length };

// Reads one 32-byte descriptor. The field's offset is left to the caller.
DescriptorVerdict read_descriptor(const unsigned char* descriptor, bool extended, Field& field);

// A field name as stored: bytes up to the first 0x00 (at most 10), leading blanks,
// tabs, CR and LF skipped, trailing blanks removed, a..z raised.
std::string stored_field_name(std::string_view raw);

// Whether a kind's values are references into a memo file.
bool is_memo(Kind kind);
// Whether the kind's blank value is zero bytes rather than blanks.
bool is_binary_blank(const Field& field);

}  // namespace dbf1
