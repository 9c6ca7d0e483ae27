// The rows of a grid as the dispatch keeps them, and the client row (an rt::Array of
// three values) they are handed over and read back as.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/values/value.h"

namespace ui::core {

// One grid row: the image index shown in column 1 (which never shows text) and the
// texts of columns 2 and 3, as Windows-1250 bytes.
struct GridRow {
  long long image = 0;
  std::string text2;
  std::string text3;
  bool operator==(const GridRow&) const = default;
};

using GridRows = std::vector<GridRow>;

// The longest text a row read back carries, in bytes.
inline constexpr std::size_t longest_cell_text = 1023;

// A client row as a grid row: element 1 is the image index (a number; anything else
// gives 0), elements 2 and 3 the texts (other values in their text form). nullopt
// when the value is not an array of exactly three elements.
std::optional<GridRow> row_from_client_row(const rt::Value& client_row);

// A grid row as a client row: the image index as a number, then the two texts cut to
// longest_cell_text bytes.
rt::Value client_row_from_row(const GridRow& row);

}  // namespace ui::core
