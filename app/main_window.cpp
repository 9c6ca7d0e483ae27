#include "app/main_window.h"

#include "ui/ui.h"

namespace delvoka {

namespace {

long long number_or_zero(const rt::Value& value) { return value.is_number() ? value.number().as_int() : 0; }

}  // namespace

GridRow grid_row(long long n) {
  GridRow row;
  const rt::Value item = ui::GETPROPERTY(main_window, client_grid, "item", rt::Value(n));
  if (!item.is_array() || item.array().size() != 3) return row;
  const rt::Array& cells = item.array();
  row.mark = number_or_zero(cells[0]);
  if (cells[1].is_text()) row.name = cells[1].text();
  if (cells[2].is_text()) row.number = cells[2].text();
  return row;
}

long long grid_row_count() { return number_or_zero(ui::GETPROPERTY(main_window, client_grid, "itemcount")); }

long long selected_row() { return number_or_zero(ui::GETPROPERTY(main_window, client_grid, "value")); }

}  // namespace delvoka
