// The delete-mark toggle (PROMJENI's work), and what the last one did, for a front end
// that reports it.
#pragma once

namespace delvoka {

enum class ToggleOutcome {
  none,         // no toggle yet, or no row was selected
  toggled,      // the mark is switched in the table and the row
  given_up,     // the wait for the record's lock was given up: nothing changed
  client_gone,  // while the toggle waited, the record was deleted or renumbered: nothing changed
};

// Flips the delete mark of the client behind the selected row under its record lock.
void toggle_selected_mark();

// What the last toggle of the run of the tool in progress did (none outside a run).
ToggleOutcome last_toggle();

}  // namespace delvoka
