// The local header before each entry's data and its copy in the central directory:
// encoded by the writer, decoded by the reader with their ZIP64 values resolved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/zip/dos_time.h"
#include "runtime/zip/format.h"

namespace zip {

// The fields of an entry's headers. The sizes and the offset are the real values: the
// ZIP64 extra field that carries them when they overflow is the encoder's and decoder's
// business. Fields marked "central" exist only in the central directory.
struct HeaderFields {
  std::uint16_t version_made_by = 0;  // central
  std::uint16_t version_needed = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  DosTime modified;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint32_t disk_start = 0;           // central
  std::uint32_t external_attributes = 0;  // central
  std::uint64_t local_offset = 0;         // central
  std::string name;
  std::string extra;         // written: the extra fields other than ZIP64's (decoded: see extras)
  bool zip64_sizes = false;  // the sizes travel in a ZIP64 extra field
};

// Whether a value needs the ZIP64 extra field.
inline bool overflows32(std::uint64_t value) { return value >= format::overflow32; }

std::string encode_local(const HeaderFields& fields);
std::string encode_central(const HeaderFields& fields);

// One extra field: its id and its data.
struct ExtraField {
  std::uint16_t id = 0;
  std::string data;
};
// The extra fields of a header, or nullopt when they do not fill its space exactly.
std::optional<std::vector<ExtraField>> parse_extra(std::string_view bytes);
const ExtraField* find_extra(const std::vector<ExtraField>& fields, std::uint16_t id);
// The modification time of an extended timestamp field ("UT"), when it has one.
std::optional<std::int64_t> extended_mtime(const std::vector<ExtraField>& fields);
// The extended timestamp field for a modification time (nothing when it does not fit).
std::string timestamp_extra(std::optional<std::int64_t> unix_seconds);

// How decoding a header failed.
enum class HeaderFault { none, signature, truncated, extra_fields, zip64 };

struct DecodedHeader {
  HeaderFields fields;
  std::vector<ExtraField> extras;  // every extra field, ZIP64's among them
  std::size_t length = 0;          // the header's bytes, names and extra fields included
  HeaderFault fault = HeaderFault::none;
};

// Decodes the central directory header at the start of `bytes` (comment skipped).
DecodedHeader decode_central(std::string_view bytes);
// The fixed part of a local header: the lengths of the name and extra field that follow.
struct LocalPrefix {
  std::uint16_t name_length = 0;
  std::uint16_t extra_length = 0;
  bool valid = false;  // the signature matched
};
LocalPrefix local_prefix(std::string_view fixed_part);
// Decodes a whole local header (fixed part, name and extra field).
DecodedHeader decode_local(std::string_view bytes);

}  // namespace zip
