// The client record that work area 1 stands on, as the routines read it: its client
// row, its number and its mark.
#pragma once

#include <optional>
#include <string>

#include "runtime/values/value.h"

namespace delvoka {

// The client row of the current record of work area 1: mark index (1 when BRISATI is
// true), ALLTRIM(NAZIV), ALLTRIM(STR(BROJ)).
rt::Array client_row();
// Client rows of the current area read by field positions found once: a fill reads
// thousands of rows, and finding the fields through the alias for every value costs
// more than reading the values. Positions are taken only while the current area holds
// the client table under its alias; otherwise, and for a row with a value that cannot be
// read, the row is read through the alias as client_row() reads it, which raises the
// error the system's own expression would.
class ClientRowReader {
 public:
  ClientRowReader();
  rt::Array row() const;

 private:
  long long mark_ = 0, name_ = 0, number_ = 0;
};
// The client number of the current record of work area 1.
rt::Number client_number();
// Whether the current record of work area 1 carries the delete mark.
bool client_marked();

// Client numbers as the purge must know them. The engine reads a number field leniently
// (" 1e2" as 1, "9 9 " as 9), as the suite's programs list it; a folder is removed only
// for a number the field holds as the suite writes one: right-aligned digits after
// blanks, a minus sign before them, and a fraction of zeros only where the field has
// decimals. Found once for work area 1, read for its current record.
class ClientNumberReader {
 public:
  ClientNumberReader();
  // The client number of the current record; nullopt when the field holds anything else.
  std::optional<long long> known() const;
  // The number field's bytes as they stand, for the log.
  std::string stored() const;

 private:
  long long position_ = 0;
  int decimals_ = 0;
  bool numeric_ = false;
};

// The first live record of work area 1, other than `except`, whose known client number
// is `number`; 0 when there is none. A deleted record owns no number. Work area 1 is
// left on `except` (on no record when it is 0).
long long live_record_numbered(long long number, long long except);

}  // namespace delvoka
