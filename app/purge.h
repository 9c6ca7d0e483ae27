// The purge run (BRISI's work), the compaction that ends it (PAKIRAJ's), and what the
// window, the front ends and the fatal error report learn of the run in progress.
#pragma once

#include <string>
#include <vector>

#include "app/purge_plan.h"
#include "ui/error_report.h"

namespace delvoka {

// The purge run: removes every marked client's folders and record, logs each step,
// packs the client table and rebuilds the list.
void purge_marked_clients();

// The purge run's question: its warning, the plan's summary, and "Nastaviti s
// brisanjem?" last (Windows-1250, CR LF).
std::string purge_question(const PurgePlan& plan);

// Packs the client table: closes it, reopens it exclusively, packs, reopens it shared.
void pack_client_table();

// Whether a purge run is working (the main window refuses to close meanwhile).
bool purge_running();

// Whether marked clients are left behind: a marked row of the list, unless it stands
// for a record the run in progress has deleted (or found deleted) and the table has
// since been packed. True while deleted records wait for their pack: their rows are
// still marked and the next run packs them. Exact at any moment, also when the process
// ends in the middle of a run (the list is refilled only at its end).
bool marked_clients_left();

// The tool's named variables for the fatal error report: the client table everywhere,
// and while a purge run works its counts and the row it has reached.
std::vector<ui::ReportVariable> report_variables();

}  // namespace delvoka
