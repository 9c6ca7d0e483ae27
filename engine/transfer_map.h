// Which source field feeds which destination field when records are appended from
// another table.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/dbf1/table.h"
#include "runtime/values/value.h"

namespace engine {

struct TransferMap {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (source, destination), 1-based
  // Same field count, every pair at the same position, same type, length, decimals.
  bool structures_match = false;
};

struct TableView {
  const dbf1::Table& table;
  std::string alias;
};

// fields: an array of names (texts, or arrays whose first element is the name); an
// empty array or anything else means every source field.
TransferMap build_transfer_map(const TableView& source, const TableView& destination,
                               const rt::Value& fields);

// A name from a field list matched against a table: trimmed, raised, an "alias->" or
// "FIELD->" prefix dropped; 0 when the table has no such field.
std::size_t listed_field_position(const TableView& view, const std::string& listed);

}  // namespace engine
