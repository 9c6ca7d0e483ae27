// The client grid as the routines read it: the window and grid names, and the client
// rows (mark, name text, number text) read back from the grid.
#pragma once

#include <string>

namespace delvoka {

inline constexpr const char* main_window = "Win1";
inline constexpr const char* client_grid = "klijenti";
inline constexpr const char* purge_button = "btn1";

struct GridRow {
  long long mark = 0;  // 1: marked for the purge
  std::string name;    // ALLTRIM(NAZIV) as the row shows it
  std::string number;  // ALLTRIM(STR(BROJ)) as the row shows it
};

// Row n (from 1); an empty row when the grid has no such row.
GridRow grid_row(long long n);
long long grid_row_count();
// The selected row (from 1), or 0 when none is selected.
long long selected_row();

}  // namespace delvoka
