/*
 * Hands tests the locked byte ranges a table's open has registered.
 */
#include "tests/engine/table_probe.h"

namespace dbf1 {

std::vector<RangeLocks::Range> TableProbe::registered_ranges(const Table& table) {
  return table.ranges_->registered();
}

}  // namespace dbf1
