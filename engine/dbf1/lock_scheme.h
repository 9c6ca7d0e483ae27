// Where the locks of a table lie. Every program that shares a table must place its
// locks identically, so the places are fixed per lock scheme. Scheme 1 (the one this
// system uses) puts them far beyond any table's data: the header lock at byte
// 1,000,000,000, record n at 1,000,000,000 + n, and the file lock over the next
// 1,000,000,000 bytes, so a file lock covers every record lock and the reverse.
#pragma once

#include <cstdint>
#include <optional>

namespace dbf1 {

struct LockPlaces {
  std::uint64_t base = 0;  // the header lock's byte
  std::uint64_t file_start = 0;
  std::uint64_t file_length = 0;
};

// What the places depend on besides the scheme: the stored header length and record
// length, and bit 0 of header byte 28 (scheme 3).
struct LockGeometry {
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
  bool structural_index = false;
};

// nullopt for a scheme outside 1 to 6.
std::optional<LockPlaces> lock_places(int scheme, const LockGeometry& geometry);
// The single byte of record n's lock.
std::uint64_t record_lock_byte(int scheme, const LockPlaces& places, const LockGeometry& geometry,
                               std::uint64_t record);

// The scheme a table takes at open or create: the DBFLOCKSCHEME setting (the driver's
// own default is never set here); 0 means scheme 1.
int scheme_in_force();

}  // namespace dbf1
