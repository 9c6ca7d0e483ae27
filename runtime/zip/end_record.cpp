/*
 * Locates the central directory by scanning the file's tail backwards for the end record. When a
 * ZIP64 locator sits just before that record, it follows the locator to the ZIP64 end record and
 * requires the two records to agree field by field. Both paths finish in place_of, which refuses
 * split archives and requires the directory to end exactly where the following record begins.
 * Every read goes through read_exact. encode_end_records builds the same records for writing,
 * adding the ZIP64 record and locator only when a value overflows its classic field.
 */
#include "runtime/zip/end_record.h"

#include <algorithm>

#include "runtime/zip/format.h"
#include "runtime/zip/headers.h"

namespace zip {

namespace {

using format::Bytes;
using format::Fields;

// The six values shared by the classic and ZIP64 end records, widened to 64 bits so the two
// records can be compared field by field.
struct EndFields {
  std::uint64_t disk = 0, directory_disk = 0, entries_here = 0, entries = 0, size = 0, offset = 0;
};

Failure malformed(std::string detail) {
  return Failure{Problem::malformed, 0, std::string(), std::move(detail)};
}
Failure multi_disk() { return Failure{Problem::multi_disk, 0, std::string(), std::string()}; }

// The end record's position in `tail`, or npos: the last signature whose comment length
// reaches exactly the end of the file (a comment may hold a signature's bytes too).
std::size_t end_record_in(const std::string& tail) {
  if (tail.size() < format::end_size) return std::string::npos;
  // Scans from the last position where a whole record fits back to position 0, so the first match
  // is the last signature. The test `at-- > 0` runs before the decrement, so position 0 is still
  // visited.
  for (std::size_t at = tail.size() - format::end_size + 1; at-- > 0;) {
    Fields in(std::string_view(tail).substr(at, format::end_size));
    if (in.u32() != format::end_signature) continue;
    // Skips the disk numbers, counts, size and offset (16 bytes) to reach the comment length.
    in.text(16);
    if (at + format::end_size + in.u16() == tail.size()) return at;
  }
  return std::string::npos;
}

EndFields classic_fields(std::string_view record) {
  Fields in(record);
  in.u32();
  EndFields end;
  end.disk = in.u16();
  end.directory_disk = in.u16();
  end.entries_here = in.u16();
  end.entries = in.u16();
  end.size = in.u32();
  end.offset = in.u32();
  return end;
}

bool names_zip64(const EndFields& end) {
  return end.disk == format::overflow16 || end.directory_disk == format::overflow16 ||
         end.entries_here == format::overflow16 || end.entries == format::overflow16 ||
         end.size == format::overflow32 || end.offset == format::overflow32;
}

bool split(const EndFields& end) {
  return end.disk != 0 || end.directory_disk != 0 || end.entries_here != end.entries;
}

// A classic field agrees with the ZIP64 one when it holds the same value or its
// overflow marker.
bool agree(std::uint64_t classic, std::uint64_t wide, std::uint64_t marker) {
  return classic == marker || classic == wide;
}

bool agree(const EndFields& classic, const EndFields& wide) {
  using format::overflow16, format::overflow32;
  return agree(classic.disk, wide.disk, overflow16) &&
         agree(classic.directory_disk, wide.directory_disk, overflow16) &&
         agree(classic.entries_here, wide.entries_here, overflow16) &&
         agree(classic.entries, wide.entries, overflow16) && agree(classic.size, wide.size, overflow32) &&
         agree(classic.offset, wide.offset, overflow32);
}

struct Zip64Record {
  EndFields fields;
  std::uint64_t position = 0;
};

// The ZIP64 end record the locator (just before the end record) points to.
Outcome<Zip64Record> zip64_record(os::FileHandle& file, std::uint64_t locator_position,
                                  std::string_view locator) {
  Fields at(locator);
  at.u32();
  const std::uint32_t record_disk = at.u32();
  const std::uint64_t position = at.u64();
  const std::uint32_t disks = at.u32();
  // Only a single-disk archive is accepted: the record must be on disk 0 and the total disk count
  // must be 1.
  if (record_disk != 0 || disks != 1) return multi_disk();
  // The first test keeps the subtraction from wrapping. The second requires the whole fixed ZIP64
  // record to fit before the locator.
  if (position > locator_position || locator_position - position < format::zip64_end_size)
    return malformed("ZIP64 end record out of place");
  auto bytes = read_exact(file, position, format::zip64_end_size);
  if (!bytes.ok()) return bytes.failure();
  Fields in(bytes.value());
  const std::uint32_t signature = in.u32();
  const std::uint64_t length = in.u64();
  // The length field counts the bytes after its own 12 leading bytes, so the record must run
  // exactly up to the locator. Example: a 56-byte record at P with the locator at P+56 needs a
  // length of 44.
  if (signature != format::zip64_end_signature || length != locator_position - position - 12)
    return malformed("ZIP64 end record out of place");
  in.u16();  // made by
  in.u16();  // needed
  Zip64Record record;
  record.position = position;
  record.fields.disk = in.u32();
  record.fields.directory_disk = in.u32();
  record.fields.entries_here = in.u64();
  record.fields.entries = in.u64();
  record.fields.size = in.u64();
  record.fields.offset = in.u64();
  return record;
}

Outcome<CentralDirectoryPlace> place_of(const EndFields& end, std::uint64_t end_position) {
  if (split(end)) return multi_disk();
  // The directory must end exactly at end_position. For example, offset 1000 and size 200 require
  // the record at 1200. The first test keeps the subtraction from wrapping.
  if (end.offset > end_position || end_position - end.offset != end.size)
    return malformed("central directory not where the end record says");
  return CentralDirectoryPlace{end.entries, end.offset, end.size, end_position};
}

}  // namespace

Outcome<std::string> read_exact(os::FileHandle& file, std::uint64_t offset, std::size_t n) {
  std::string bytes(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    auto read = file.read_at(offset + got, bytes.data() + got, n - got);
    if (!read.ok()) return io_failure(read.code());
    // A zero-byte read before n bytes have arrived means end of file. Without this check the loop
    // would never end.
    if (read.value() == 0) return malformed("ends early");
    got += read.value();
  }
  return bytes;
}

Outcome<CentralDirectoryPlace> find_central_directory(os::FileHandle& file, std::uint64_t file_size) {
  // Reads at most the record plus the longest possible comment. A shorter file is read whole, so
  // file_size - tail_length cannot wrap.
  const std::uint64_t tail_length =
      std::min<std::uint64_t>(file_size, format::end_size + format::longest_comment);
  auto tail = read_exact(file, file_size - tail_length, static_cast<std::size_t>(tail_length));
  if (!tail.ok()) return tail.failure();
  const std::size_t at = end_record_in(tail.value());
  if (at == std::string::npos) return Failure{Problem::not_an_archive, 0, std::string(), "no end record"};
  const std::uint64_t end_position = file_size - tail_length + at;
  const EndFields classic = classic_fields(std::string_view(tail.value()).substr(at, format::end_size));

  std::string locator;
  // A file with fewer bytes before the end record than a locator needs simply has no locator.
  if (end_position >= format::zip64_locator_size) {
    auto bytes = read_exact(file, end_position - format::zip64_locator_size, format::zip64_locator_size);
    if (!bytes.ok()) return bytes.failure();
    if (Fields(bytes.value()).u32() == format::zip64_locator_signature) locator = bytes.value();
  }
  if (locator.empty()) {
    // Overflow markers in the classic record with no locator mean the real values are nowhere to
    // be found.
    if (names_zip64(classic)) return malformed("ZIP64 end record missing");
    return place_of(classic, end_position);
  }
  auto wide = zip64_record(file, end_position - format::zip64_locator_size, locator);
  if (!wide.ok()) return wide.failure();
  if (!agree(classic, wide->fields)) return malformed("end records disagree");
  // The ZIP64 record follows the directory, so its position, not the classic record's, is where
  // the directory must end.
  return place_of(wide->fields, wide->position);
}

std::string encode_end_records(const CentralDirectoryPlace& place) {
  std::string out;
  Bytes put(out);
  // The entry count uses >= because a count of exactly 0xFFFF would read back as the overflow
  // marker. overflows32 applies the same rule to 32-bit values.
  const bool zip64 =
      place.entries >= format::overflow16 || overflows32(place.size) || overflows32(place.offset);
  if (zip64) {
    // The length excludes the 12 leading bytes. Both disk numbers are 0. The locator then points
    // to place.end as the ZIP64 record's start and gives one disk, which is what zip64_record
    // accepts.
    put.u32(format::zip64_end_signature).u64(format::zip64_end_size - 12);
    put.u16(format::version_zip64).u16(format::version_zip64).u32(0).u32(0);
    put.u64(place.entries).u64(place.entries).u64(place.size).u64(place.offset);
    put.u32(format::zip64_locator_signature).u32(0).u64(place.end).u32(1);
  }
  // Clamping turns an overflowing value into its marker, which agree() treats as matching the
  // ZIP64 value when the archive is read back.
  const auto entries = static_cast<std::uint32_t>(std::min<std::uint64_t>(place.entries, format::overflow16));
  put.u32(format::end_signature).u16(0).u16(0).u16(entries).u16(entries);
  put.u32(std::min<std::uint64_t>(place.size, format::overflow32));
  put.u32(std::min<std::uint64_t>(place.offset, format::overflow32));
  put.u16(0);  // no comment
  return out;
}

}  // namespace zip
