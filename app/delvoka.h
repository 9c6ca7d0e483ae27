// The tool's routines (main module "delvoka"). They raise no errors of their own: a
// failure is logged and, where the operator must know, shown; the routine returns.
#pragma once

#include <string>

#include "app/activity_log.h"
#include "app/folder_removal.h"

namespace delvoka {

// Start-up: settings, single instance, the client table beside the program (brought to
// the current layout), its shared open in work area 1, the main window and its event
// loop. Returns when the tool ends.
void MAIN();

// Rebuilds every client row from work area 1, in record order.
void POPUNI();

// Flips the delete mark of the client behind the selected row under its record lock.
void PROMJENI();

// The purge run: removes every marked client's folders and record, logs each step,
// packs the client table and rebuilds the list.
void BRISI();

// Packs the client table: closes it, reopens it exclusively, packs, reopens it shared.
void PAKIRAJ();

// Brings the client table at full_path to the nine-field layout; false when the tool
// must stop (the operator has been told).
bool UPGRADEKLIJENT(const std::string& full_path);

}  // namespace delvoka
