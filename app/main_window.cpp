/*
 * Defines the main window and its controls through the toolkit, and reads and changes the client
 * grid and the purge button by the names the header defines. Each action is wrapped so that, while
 * it runs, a routine frame names it as a block of MAIN. Grid rows come back as three-cell arrays
 * and are unpacked into GridRow. The close guard keeps the window open while a purge runs.
 */
#include "app/main_window.h"

#include "app/delvoka.h"
#include "app/purge.h"
#include "app/texts.h"
#include "app/window_restore.h"
#include "runtime/error/callstack.h"
#include "ui/ui.h"

namespace delvoka::main_window {

namespace {

// Anything that is not a number reads as 0, so an empty grid or a missing selection gives 0 rows
// or row 0 rather than an error.
long long number_or_zero(const rt::Value& value) { return value.is_number() ? value.number().as_int() : 0; }

rt::Value grid_property(std::string_view property, const rt::Value& argument = rt::Value()) {
  return ui::GETPROPERTY(window, client_grid, property, argument);
}

void grid_verb(std::string_view verb, const rt::Value& argument = rt::Value()) {
  ui::DOMETHOD(window, client_grid, verb, argument);
}

void set_purge_button(std::string_view property, const rt::Value& value) {
  ui::SETPROPERTY(window, purge_button, property, value);
}

// Returning false keeps the window open; the operator is told why.
bool may_close() {
  if (!purge_running()) return true;
  ui::MSGINFO(rt::Value(texts().purge_in_progress));
  return false;
}

// The window's actions are blocks of MAIN: while one runs, the call stack of a fatal error
// report lists it as "(b)MAIN", at the line that defines it, between the routine it
// called and MAIN itself.
ui::Action main_action(void (*block)(), int line = __builtin_LINE()) {
  // The block pointer and line are captured by value, so the action still works after define() has
  // returned. The default argument makes the line the caller's.
  return [block, line] {
    const rt::RoutineFrame frame("(b)MAIN", line, "delvoka");
    block();
  };
}

}  // namespace

void define() {
  ui::DEFINEWINDOW(
      {window, texts().window_caption, 0, 0, 400, 480, "app", false, true, false, main_action(POPUNI)});
  ui::DEFINEIMAGE({banner, 0, 0, 407, 54, "zef"});
  ui::DEFINEGRID({client_grid,
                  10,
                  70,
                  370,
                  330,
                  {{"Brisati", 50}, {"Klijent", 260}, {"Broj", 40}},
                  {"ne", "da"},
                  1,
                  main_action(PROMJENI)});
  ui::DEFINEBUTTON({purge_button, 120, 410, 160, 22, texts().purge_button, main_action(BRISI)});
  ui::DEFINEBUTTON({help_button, 360, 410, 20, 22, texts().help_button,
                    main_action([] { ui::MSGINFO(rt::Value(texts().help)); })});
  ui::ENDWINDOW();
  ui::set_close_guard(window, may_close);
  // Whether the restore command appears is decided once, when the window is defined.
  if (restore_offered())
    ui::set_window_command(window, texts().restore_command, main_action(restore_from_archive));
}

void show() {
  ui::DOMETHOD(window, "Center");
  ui::DOMETHOD(window, "Activate");
}

GridRow row(long long n) {
  GridRow row;
  const rt::Value item = grid_property("item", rt::Value(n));
  // A missing row, or an item of any other shape, gives the default GridRow: mark 0, empty name
  // and number.
  if (!item.is_array() || item.array().size() != 3) return row;
  const rt::Array& cells = item.array();
  row.mark = number_or_zero(cells[0]);
  if (cells[1].is_text()) row.name = cells[1].text();
  if (cells[2].is_text()) row.number = cells[2].text();
  return row;
}

long long row_count() { return number_or_zero(grid_property("itemcount")); }

long long selected_row() { return number_or_zero(grid_property("value")); }

void show_row(long long n, rt::Array client_row) {
  // Setting the item alone does not repaint the grid; the Refresh that follows shows the new row
  // at once.
  ui::SETPROPERTY(window, client_grid, "item", rt::Value(n), rt::Value(std::move(client_row)));
  grid_verb("Refresh");
}

void begin_rows() {
  grid_verb("disableupdate");
  grid_verb("deleteallitems");
}

void add_row(rt::Array client_row) { grid_verb("additem", rt::Value(std::move(client_row))); }

void end_rows() {
  grid_verb("enableupdate");
  grid_verb("refresh");
}

void disable_purge_button() { set_purge_button("enabled", rt::Value(false)); }

void show_client_in_purge(const std::string& client_name) {
  set_purge_button("caption", rt::Value(client_name));
}

void restore_purge_button() {
  set_purge_button("caption", rt::Value(texts().purge_button));
  set_purge_button("enabled", rt::Value(true));
}

std::string purge_button_caption() {
  const rt::Value caption = ui::GETPROPERTY(window, purge_button, "caption");
  return caption.is_text() ? caption.text() : std::string();
}

bool purge_button_enabled() {
  const rt::Value enabled = ui::GETPROPERTY(window, purge_button, "enabled");
  // Any value other than a logical true, including an empty one, reads as disabled.
  return enabled.is_logical() && enabled.logical();
}

}  // namespace delvoka::main_window
