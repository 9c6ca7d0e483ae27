// The tool's routines under the names of the system's main module "delvoka" (see
// docs/names.md). Each one is the routine's frame on the call stack the fatal error
// report lists ("Called from BRISI(...)") around the code that does its work, which
// has a plain name of its own. The routines raise no errors of their own: a failure is
// logged and, where the operator must know, shown; the routine returns.
#pragma once

#include <string>
#include <vector>

#include "runtime/values/value.h"

namespace delvoka {

class ArchivedFiles;

// Start-up: settings, single instance, the client table beside the program (brought to
// the current layout), its shared open in work area 1, the main window and its event
// loop. Returns when the tool ends. (run_tool)
void MAIN();

// Rebuilds every client row from work area 1, in record order. (fill_client_list)
void POPUNI();

// Flips the delete mark of the client behind the selected row under its record lock.
// (toggle_selected_mark)
void PROMJENI();

// The purge run: removes every marked client's folders and record, logs each step,
// packs the client table and rebuilds the list. (purge_marked_clients)
void BRISI();

// Packs the client table: closes it, reopens it exclusively, packs, reopens it shared.
// (pack_client_table)
void PAKIRAJ();

// Brings the client table at full_path to the nine-field layout; false when the tool
// must stop (the operator has been told). (upgrade_client_table)
bool UPGRADEKLIJENT(const std::string& full_path);

// Removes the client's folder in one module data folder beside the executable; false,
// after logging, when it could not go. (remove_client_folder)
// With `archived`, only what that verified archive holds as it is goes.
bool DELVOKA(const std::string& module, const rt::Number& client, const ArchivedFiles* archived = nullptr);

// Removes a folder tree depth first; false, after logging, when it could not go.
// (remove_folder_tree)
bool DELETEDIR(const std::string& folder);

// Appends one time-stamped line of the items to a log in the current directory; false
// when the line is not whole in the file. (append_log_line)
bool LOGFILE(const std::string& file_name, const std::vector<std::string>& items);

}  // namespace delvoka
