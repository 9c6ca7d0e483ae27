// The main window: the one home of its definition and of the names it and its controls
// are defined under, with what the routines, the front ends and the tests read and
// change in it: the client rows of the grid and the purge button's caption and state.
#pragma once

#include <string>

#include "runtime/values/value.h"

namespace delvoka::main_window {

// The names the window and its controls are defined under. The toolkit matches names
// without regard to ASCII letter case, so these are the only spellings the tool needs.
inline constexpr const char* window = "Win1";
inline constexpr const char* banner = "img1";
inline constexpr const char* client_grid = "Klijenti";
inline constexpr const char* purge_button = "Btn1";
inline constexpr const char* help_button = "Btn2";

// Defines the window and its controls, each action a block of MAIN: the init action
// fills the client list, a double click in the grid toggles the mark, the purge button
// starts the purge run and the help button shows the help line; the window's menus
// offer the restore from an archive where the program has set one (window_restore.h).
// The window refuses to close while a purge run works.
void define();
// Centres the window and activates it: returns when the operator has closed it.
void show();

struct GridRow {
  long long mark = 0;  // 1: marked for the purge
  std::string name;    // ALLTRIM(NAZIV) as the row shows it
  std::string number;  // ALLTRIM(STR(BROJ)) as the row shows it
};

// Row n (from 1); an empty row when the grid has no such row.
GridRow row(long long n);
long long row_count();
// The selected row (from 1), or 0 when none is selected.
long long selected_row();
// Shows `client_row` (mark index, name text, number text) as row n.
void show_row(long long n, rt::Array client_row);

// A new list of rows: the grid stops repainting and loses every row, takes the rows
// added, and is repainted once at the end.
void begin_rows();
void add_row(rt::Array client_row);
void end_rows();

// The purge button during a run: disabled, captioned with the client in hand; and as
// it was once the run has ended.
void disable_purge_button();
void show_client_in_purge(const std::string& client_name);
void restore_purge_button();
std::string purge_button_caption();
bool purge_button_enabled();

}  // namespace delvoka::main_window
