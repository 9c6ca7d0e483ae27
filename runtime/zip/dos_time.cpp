/*
 * Converts local times to and from the packed DOS date and time fields. to_dos first clamps the
 * time into the span the fields can hold and then packs it. from_dos unpacks the bit fields and
 * rejects any result that is not a real calendar date or clock time.
 */
#include "runtime/zip/dos_time.h"

namespace zip {

namespace {

constexpr int first_year = 1980;
constexpr int last_year = 2107;

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February of a leap year gets 29 days. The month must already be 1 to 12, and from_dos checks
  // that before calling.
  return month == 2 && leap(year) ? 29 : days[month - 1];
}

}  // namespace

DosTime to_dos(const os::LocalDateTime& local) {
  os::LocalDateTime t = local;
  if (t.year < first_year || t.month < 1 || t.month > 12 || t.day < 1)
    t = os::LocalDateTime{first_year, 1, 1};
  if (t.year > last_year) t = os::LocalDateTime{last_year, 12, 31, 23, 59, 59};
  DosTime dos;
  // Example: 2024-03-15 packs to (44 << 9) | (3 << 5) | 15 = 22528 + 96 + 15 = 22639.
  dos.date = static_cast<std::uint16_t>(((t.year - first_year) << 9) | (t.month << 5) | t.day);
  dos.time = static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
  return dos;
}

std::optional<os::LocalDateTime> from_dos(DosTime dos) {
  os::LocalDateTime t;
  t.year = first_year + (dos.date >> 9);
  t.month = (dos.date >> 5) & 0x0F;
  t.day = dos.date & 0x1F;
  t.hour = dos.time >> 11;
  t.minute = (dos.time >> 5) & 0x3F;
  // The five-bit field holds seconds halved, so an odd second comes back even. Its largest value,
  // 31, gives 62, which the next check rejects.
  t.second = (dos.time & 0x1F) * 2;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month)) return std::nullopt;
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

}  // namespace zip
