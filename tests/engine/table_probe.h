// What the engine's tests read of a table that its users never see.
#pragma once

#include <vector>

#include "engine/dbf1/range_locks.h"
#include "engine/dbf1/table.h"

namespace dbf1 {

struct TableProbe {
  // The byte ranges the table's open holds locked, sorted by start.
  static std::vector<RangeLocks::Range> registered_ranges(const Table& table);
};

}  // namespace dbf1
