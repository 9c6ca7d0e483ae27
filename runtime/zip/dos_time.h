// The DOS date and time of ZIP headers: local time in two 16-bit fields, seconds halved.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/os/os.h"

namespace zip {

struct DosTime {
  std::uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
  std::uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  bool operator==(const DosTime&) const = default;
};

// A time before 1980 becomes 1980-01-01 00:00:00, one after 2107 the last second of 2107:
// the fields hold no other years. An odd second is rounded down.
DosTime to_dos(const os::LocalDateTime& local);

// The local time the fields give; nullopt when they name no real date or time (month 13,
// hour 25, ...), as a damaged or hostile header may.
std::optional<os::LocalDateTime> from_dos(DosTime dos);

}  // namespace zip
