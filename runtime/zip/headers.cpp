/*
 * Builds and parses the local and central headers of an entry. The encoders write the shared fixed
 * fields through put_shared_fields, putting overflow markers where a value moves into a ZIP64
 * extra field, which they build and place ahead of the caller's extra fields. The decoders read
 * the fixed fields into HeaderFields and slice out the name and extra bytes. They then finish by
 * checking for overrun, recording the bytes consumed, parsing the extra fields and replacing
 * overflow markers with their ZIP64 values. Failure is reported in DecodedHeader::fault, and
 * whatever fields were read before the failure stay filled in.
 */
#include "runtime/zip/headers.h"

#include <limits>

namespace zip {

using format::Bytes;
using format::Fields;

namespace {

std::uint32_t field32(std::uint64_t value, bool in_zip64) {
  // When the value lives in the ZIP64 field, the 32-bit field gets the marker rather than a
  // truncated value.
  return in_zip64 ? format::overflow32 : static_cast<std::uint32_t>(value);
}

std::string local_zip64_extra(const HeaderFields& h) {
  std::string extra;
  // The local ZIP64 field holds both sizes, uncompressed first: 16 bytes of data, or no field at
  // all when the sizes fit.
  if (h.zip64_sizes) Bytes(extra).u16(format::extra_zip64).u16(16).u64(h.size).u64(h.compressed_size);
  return extra;
}

// The central directory's ZIP64 field holds, in this order, only the values whose own
// field overflows.
std::string central_zip64_extra(const HeaderFields& h) {
  std::string values;
  Bytes put(values);
  // Example: sizes that fit with an offset of 5 GB give a field with 8 bytes of data, holding only
  // the offset.
  if (h.zip64_sizes) put.u64(h.size).u64(h.compressed_size);
  if (overflows32(h.local_offset)) put.u64(h.local_offset);
  // When nothing overflows, no ZIP64 field is written at all.
  if (values.empty()) return values;
  std::string extra;
  Bytes(extra).u16(format::extra_zip64).u16(static_cast<std::uint32_t>(values.size())).text(values);
  return extra;
}

// Puts each overflowing value's real value in place, from the ZIP64 field's data in
// the order the format gives them; false when the field lacks one that is needed.
bool resolve_zip64(HeaderFields& h, bool central, const ExtraField* zip64) {
  const bool size = h.size == format::overflow32, compressed = h.compressed_size == format::overflow32;
  const bool offset = central && h.local_offset == format::overflow32;
  const bool disk = central && h.disk_start == format::overflow16;
  // When no field carries a marker, the ZIP64 field is not consulted, whether or not it is
  // present.
  if (!size && !compressed && !offset && !disk) return true;
  if (zip64 == nullptr) return false;
  // Values are taken in the fixed order size, compressed size, offset, disk, reading only those
  // whose marker is set. A field too short for them overruns, and the function then returns false.
  Fields values(zip64->data);
  if (size) h.size = values.u64();
  if (compressed) h.compressed_size = values.u64();
  if (offset) h.local_offset = values.u64();
  if (disk) h.disk_start = values.u32();
  // Records whether the sizes came from ZIP64, matching what the flag means to the encoders.
  h.zip64_sizes = size || compressed;
  return !values.overrun();
}

void decode_extras(DecodedHeader& decoded, std::string_view raw, bool central) {
  auto extras = parse_extra(raw);
  // Malformed extra fields leave decoded.extras empty and skip ZIP64 resolution, so any overflow
  // markers stay in the fields.
  if (!extras) {
    decoded.fault = HeaderFault::extra_fields;
    return;
  }
  decoded.extras = std::move(*extras);
  if (!resolve_zip64(decoded.fields, central, find_extra(decoded.extras, format::extra_zip64)))
    decoded.fault = HeaderFault::zip64;
}

// Returns a copy of the partly filled header with its fault set.
DecodedHeader failed(DecodedHeader& decoded, HeaderFault fault) {
  decoded.fault = fault;
  return decoded;
}

// The fields both headers hold in the same order, from "version needed" to the size.
void put_shared_fields(Bytes& put, const HeaderFields& h) {
  // Order after the signature (and after "version made by" in the central header): version needed,
  // flags, method, time, date, CRC-32, compressed size, size.
  put.u16(h.version_needed).u16(h.flags).u16(h.method).u16(h.modified.time).u16(h.modified.date);
  put.u32(h.crc32).u32(field32(h.compressed_size, h.zip64_sizes)).u32(field32(h.size, h.zip64_sizes));
}

void read_shared_fields(Fields& in, HeaderFields& h) {
  h.version_needed = in.u16();
  h.flags = in.u16();
  h.method = in.u16();
  h.modified.time = in.u16();
  h.modified.date = in.u16();
  h.crc32 = in.u32();
  h.compressed_size = in.u32();
  h.size = in.u32();
}

// Completes a header read to its end: its length, its extra fields, its ZIP64 values.
DecodedHeader finished(DecodedHeader& decoded, const Fields& in, std::size_t available,
                       std::string_view extra, bool central) {
  // An overrun means the bytes ended before the lengths the header declared. The length is then
  // left at 0 and the extra fields are not parsed.
  if (in.overrun()) return failed(decoded, HeaderFault::truncated);
  // The bytes available minus those left unread give the bytes the header consumed; any data that
  // follows is excluded.
  decoded.length = available - in.remaining();
  decode_extras(decoded, extra, central);
  return decoded;
}

}  // namespace

std::string encode_local(const HeaderFields& h) {
  // The ZIP64 field goes first, ahead of the caller's extra fields.
  const std::string extra = local_zip64_extra(h) + h.extra;
  std::string out;
  Bytes put(out);
  put.u32(format::local_header_signature);
  put_shared_fields(put, h);
  put.u16(static_cast<std::uint32_t>(h.name.size())).u16(static_cast<std::uint32_t>(extra.size()));
  put.text(h.name).text(extra);
  return out;
}

std::string encode_central(const HeaderFields& h) {
  const std::string extra = central_zip64_extra(h) + h.extra;
  std::string out;
  Bytes put(out);
  put.u32(format::central_header_signature).u16(h.version_made_by);
  put_shared_fields(put, h);
  put.u16(static_cast<std::uint32_t>(h.name.size())).u16(static_cast<std::uint32_t>(extra.size()));
  put.u16(0).u16(0).u16(0);  // comment length, disk, internal attributes
  // The offset gets its marker only when it overflows, regardless of zip64_sizes, which matches
  // what central_zip64_extra includes.
  put.u32(h.external_attributes).u32(field32(h.local_offset, overflows32(h.local_offset)));
  put.text(h.name).text(extra);
  return out;
}

std::optional<std::vector<ExtraField>> parse_extra(std::string_view bytes) {
  std::vector<ExtraField> fields;
  Fields in(bytes);
  // Each field is an id, a length, then the data. The loop must land exactly on the end: one
  // trailing byte overruns the id, two or three overrun the length, and either way the whole parse
  // fails.
  while (in.remaining() > 0) {
    ExtraField field;
    field.id = in.u16();
    const std::uint16_t length = in.u16();
    field.data = std::string(in.text(length));
    if (in.overrun()) return std::nullopt;
    fields.push_back(field);
  }
  return fields;
}

const ExtraField* find_extra(const std::vector<ExtraField>& fields, std::uint16_t id) {
  // The first field with the id wins, and later duplicates are ignored.
  for (const ExtraField& field : fields)
    if (field.id == id) return &field;
  return nullptr;
}

std::optional<std::int64_t> extended_mtime(const std::vector<ExtraField>& fields) {
  const ExtraField* stamp = find_extra(fields, format::extra_extended_timestamp);
  // Flag bit 0 says a modification time is present and comes first after the flag byte. It is read
  // as signed 32 bits, so times before 1970 come back negative.
  if (stamp == nullptr || stamp->data.size() < 5 || (stamp->data[0] & 1) == 0) return std::nullopt;
  Fields in(std::string_view(stamp->data).substr(1, 4));
  return static_cast<std::int32_t>(in.u32());
}

std::string timestamp_extra(std::optional<std::int64_t> unix_seconds) {
  std::string extra;
  // A time outside the signed 32-bit range gives no field, leaving only the DOS time.
  if (!unix_seconds || *unix_seconds < std::numeric_limits<std::int32_t>::min() ||
      *unix_seconds > std::numeric_limits<std::int32_t>::max())
    return extra;
  Bytes(extra)
      .u16(format::extra_extended_timestamp)
      .u16(5)
      .text(std::string(1, '\x01'))  // the modification time only
      .u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(*unix_seconds)));
  return extra;
}

DecodedHeader decode_central(std::string_view bytes) {
  DecodedHeader decoded;
  HeaderFields& h = decoded.fields;
  Fields in(bytes);
  // On a bad signature the header returns at once with its fields at their defaults and a length
  // of 0.
  if (in.u32() != format::central_header_signature) return failed(decoded, HeaderFault::signature);
  h.version_made_by = in.u16();
  read_shared_fields(in, h);
  const std::uint16_t name_length = in.u16(), extra_length = in.u16(), comment_length = in.u16();
  h.disk_start = in.u16();
  in.u16();  // internal attributes: a text hint nothing here needs
  h.external_attributes = in.u32();
  h.local_offset = in.u32();
  h.name = in.text(name_length);
  const std::string_view extra = in.text(extra_length);
  // The comment is consumed so that length covers it, but its bytes are not kept.
  in.text(comment_length);
  return finished(decoded, in, bytes.size(), extra, true);
}

LocalPrefix local_prefix(std::string_view fixed_part) {
  LocalPrefix prefix;
  Fields in(fixed_part);
  prefix.valid = in.u32() == format::local_header_signature;
  // Skips the 22 bytes from "version needed" to the size, which sit between the signature and the
  // name length.
  in.text(22);
  prefix.name_length = in.u16();
  prefix.extra_length = in.u16();
  // Besides the signature, valid also requires the whole 30-byte fixed part to be present.
  prefix.valid = prefix.valid && !in.overrun();
  return prefix;
}

DecodedHeader decode_local(std::string_view bytes) {
  DecodedHeader decoded;
  HeaderFields& h = decoded.fields;
  Fields in(bytes);
  if (in.u32() != format::local_header_signature) return failed(decoded, HeaderFault::signature);
  read_shared_fields(in, h);
  const std::uint16_t name_length = in.u16(), extra_length = in.u16();
  h.name = in.text(name_length);
  const std::string_view extra = in.text(extra_length);
  // A local header has no disk or offset field, so only the sizes can be resolved from ZIP64.
  return finished(decoded, in, bytes.size(), extra, false);
}

}  // namespace zip
