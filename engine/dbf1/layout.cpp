/*
 * Decodes the table header and field descriptors, with little-endian integers through the get/put
 * helpers. variant_of decides from the version byte whether a table is accepted and whether it is
 * extended or enciphered. read_descriptor turns one descriptor into a Field. It reads the name
 * through stored_field_name, then classify sets kind, length and decimals from the type letter and
 * bytes 16 and 17. A rejection is split into an unknown type or a refused length.
 */
#include "engine/dbf1/layout.h"

#include "runtime/text/ascii.h"
#include "runtime/values/routines.h"

namespace dbf1 {

std::uint16_t get_u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t get_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void put_u16(unsigned char* p, std::uint16_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}

void put_u32(unsigned char* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Any byte not listed gives accepted false. Only 0x30 to 0x32 are extended, so only those tables
// have byte 18 read as flags.
Variant variant_of(unsigned char version) {
  switch (version) {
    case 0x03:
    case 0x07:
    case 0x83:
    case 0x87:
    case 0xF5:
    case 0xE5:
      return {true, false, false};
    case 0x30:
    case 0x31:
    case 0x32:
      return {true, true, false};
    case 0x06:
    case 0x86:
    case 0xE6:
    case 0xF6:
      return {true, false, true};
    default:
      return {};
  }
}

// Only 0x07, 0x87 and 0x32 change; every other byte, enciphered ones included, comes back
// unchanged.
unsigned char rewritten_version(unsigned char version) {
  switch (version) {
    case 0x07:
      return 0x03;
    case 0x87:
      return 0x83;
    case 0x32:
      return 0x30;
    default:
      return version;  // already the canonical byte of its kind
  }
}

std::string stored_field_name(std::string_view raw) {
  std::size_t end = 0;
  while (end < raw.size() && end < max_field_name && raw[end] != '\0') ++end;
  return rt::ascii_upper(rt::ALLTRIM(raw.substr(0, end)));
}

namespace {

bool one_of(std::uint32_t length, std::initializer_list<std::uint32_t> allowed) {
  for (std::uint32_t value : allowed)
    if (value == length) return true;
  return false;
}

// Character kinds take the decimals byte as the length's high byte.
bool text_kind(Field& field, Kind kind, std::uint32_t length) {
  field.kind = kind;
  field.length = length;
  // Decimals is cleared because its byte was already folded into the length.
  field.decimals = 0;
  return true;
}

// Kind and length of a field from its type letter; false when the letter is unknown or
// the length is one its type refuses. `low` is descriptor byte 16, `high` byte 17.
bool classify(Field& field, unsigned char low, unsigned char high) {
  // The two bytes read as one length, so low 44 with high 1 gives 300. Only C, Q and V use it;
  // every other kind starts with low as length and high as decimals.
  const std::uint32_t wide = low + 256u * high;
  field.length = low;
  field.decimals = high;
  switch (field.type) {
    case 'C':
      return text_kind(field, Kind::character, wide);
    case 'Q':
      return text_kind(field, Kind::varchar, wide);
    case 'V':
      return text_kind(field, Kind::variant, wide);
    case 'N':
      field.kind = Kind::numeric;
      return true;
    case 'F':
      field.kind = Kind::floating;
      return true;
    case 'L':
      field.kind = Kind::logical;
      field.length = 1;
      return true;
    case 'D':
      // 3 and 4 keep their length. Any other byte gives an 8-byte text date, whatever low said.
      field.kind = (low == 3 || low == 4) ? Kind::date_binary : Kind::date;
      if (field.kind == Kind::date) field.length = 8;
      field.decimals = 0;
      return true;
    case 'I':
    case '2':
    case '4':
      field.kind = Kind::integer;
      // Any nonzero length is accepted for I, 2 and 4.
      return low > 0;
    case 'B':
    case '8':
      field.kind = Kind::double_float;
      return low == 8;
    case 'Y':
      field.kind = Kind::currency;
      return one_of(low, {1, 2, 3, 4, 8});
    case 'T':
      // T of 4 is a time of day. Any other length is classed as a timestamp but accepted only at
      // 8.
      field.kind = low == 4 ? Kind::time_of_day : Kind::timestamp;
      return low == 4 || low == 8;
    case '@':
      field.kind = Kind::timestamp;
      return low == 8;
    case '=':
      field.kind = Kind::modified_time;
      return low == 8;
    case '^':
      field.kind = Kind::row_version;
      return low == 8;
    case '+':
      field.kind = Kind::auto_increment;
      return low == 4;
    case 'M':
    case 'P':
    case 'W':
    case 'G':
      field.kind = Kind::memo;
      // Memo kinds accept any length; is_binary_blank later decides by whether it is 10.
      return true;
    case 0x1A:
      field.kind = Kind::unicode_text;
      field.decimals = 0;
      return true;
    case 0x1B:
      field.kind = Kind::unicode_var;
      field.decimals = 0;
      return true;
    case 0x1C:
      field.kind = Kind::unicode_memo;
      return true;
    case '0':
      field.kind = Kind::null_flags;
      // Type 0 is accepted only under this name, which stored_field_name has already raised to
      // upper case.
      return field.name == "_NULLFLAGS";
    default:
      return false;
  }
}

}  // namespace

DescriptorVerdict read_descriptor(const unsigned char* descriptor, bool extended, Field& field) {
  field.name = stored_field_name(std::string_view(reinterpret_cast<const char*>(descriptor), 11));
  // An empty name ends the read before the type byte is looked at.
  if (field.name.empty()) return DescriptorVerdict::empty_name;
  field.type = static_cast<char>(descriptor[11]);
  field.flags = extended ? descriptor[18] : 0;
  const bool known = classify(field, descriptor[16], descriptor[17]);
  if (known) return DescriptorVerdict::ok;
  // Only letters whose case can return false reach a length verdict. A listed letter means a bad
  // length, for example B of 4 bytes. An unlisted letter, or type 0 under another name, is an
  // unknown type.
  return field.kind == Kind::null_flags || !one_of(static_cast<unsigned char>(field.type),
                                                   {'I', '2', '4', 'B', '8', 'Y', 'T', '@', '=', '^', '+'})
             ? DescriptorVerdict::unknown_type
             : DescriptorVerdict::refused_length;
}

bool is_memo(Kind kind) { return kind == Kind::memo || kind == Kind::unicode_memo; }

bool is_binary_blank(const Field& field) {
  switch (field.kind) {
    case Kind::character:
    case Kind::numeric:
    case Kind::floating:
    case Kind::date:
    case Kind::logical:
    case Kind::varchar:
      return false;
    case Kind::memo:
      // A 10-byte memo reference is blanked with spaces; a memo of any other length, such as 4,
      // with zero bytes.
      return field.length != 10;
    default:
      // Every kind not listed, including date_binary, integer and the unicode kinds, blanks with
      // zeros.
      return true;
  }
}

}  // namespace dbf1
