/*
 * Computes lock byte positions from the scheme number and, for scheme 3, the table's geometry;
 * scheme_in_force picks the scheme.
 */
#include "engine/dbf1/lock_scheme.h"

#include "runtime/values/settings.h"

namespace dbf1 {

std::optional<LockPlaces> lock_places(int scheme, const LockGeometry& geometry) {
  switch (scheme) {
    case 1:
    case 2:
      return LockPlaces{1000000000ull, 1000000001ull, 1000000000ull};
    case 3:
      if (geometry.structural_index)
        return LockPlaces{0x7FFFFFFEull, 0x7FFFFFFEull - 134217727ull, 134217727ull};
      return LockPlaces{0x40000000ull, 0x40000001ull, 0x3FFFFFFDull};
    case 4:
    case 6:
      return LockPlaces{4000000000ull, 4000000001ull, 294967295ull};
    case 5:
      return LockPlaces{0x7F00000000000000ull, 0x7F00000000000001ull, 0xFFFFFFFEull};
    default:
      return std::nullopt;
  }
}

std::uint64_t record_lock_byte(int scheme, const LockPlaces& places, const LockGeometry& geometry,
                               std::uint64_t record) {
  // Every scheme but 3 locks record n at base + n.
  if (scheme != 3) return places.base + record;
  if (geometry.structural_index) return places.base - record;
  // The lock is the record's own file offset plus base: header 97, record length 20, record 3
  // gives base + 137.
  return places.base + (record - 1) * geometry.record_length + geometry.header_length;
}

int scheme_in_force() {
  // The driver's own default is never set in this system, so the setting decides.
  const int scheme = static_cast<int>(rt::setting_number(rt::set_id::dbflockscheme));
  return scheme == 0 ? 1 : scheme;  // a scheme outside 1 to 6 makes every lock fail
}

}  // namespace dbf1
