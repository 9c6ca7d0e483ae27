/*
 * Converts between the three-element client rows the program passes and the GridRow the dispatch
 * stores. Storing keeps the texts whole, but reading back cuts each one, so a 2000-byte text comes
 * back as its first 1023 bytes.
 */
#include "ui/core/grid_rows.h"

#include "ui/core/value_text.h"

namespace ui::core {

std::optional<GridRow> row_from_client_row(const rt::Value& client_row) {
  if (!client_row.is_array() || client_row.array().size() != 3) return std::nullopt;
  const rt::Array& cells = client_row.array();
  GridRow row;
  row.image = cells[0].is_number() ? cells[0].number().as_int() : 0;
  row.text2 = value_text(cells[1]);
  row.text3 = value_text(cells[2]);
  return row;
}

rt::Value client_row_from_row(const GridRow& row) {
  auto cut = [](const std::string& text) { return text.substr(0, longest_cell_text); };
  return rt::Value(rt::Array{rt::Value(rt::Number::integer(row.image)), rt::Value(cut(row.text2)),
                             rt::Value(cut(row.text3))});
}

}  // namespace ui::core
