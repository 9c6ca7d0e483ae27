// One client of a purge run: its folder in all thirteen module data folders, then its
// record, under the record's lock; and the folders of number 0, which no client owns.
#pragma once

#include "app/main_window.h"
#include "app/purge_plan.h"

namespace delvoka {

enum class ClientOutcome {
  purged,       // the folders and then the record are gone
  kept,         // nothing of the client's record went (the log says why)
  awaits_pack,  // the record was found deleted: its folders went when it was purged
};

// Purges the client of marked row n: it logs every step and failure; the "Ne" box comes
// when the first module's folder cannot go. `planned` is the run's plan of the row
// (nullptr for a row marked since): a client the plan found a blocker for keeps
// everything, and so does one whose folders show one now. Work area 1 is left unlocked.
ClientOutcome purge_client(long long n, const main_window::GridRow& row, const PlannedClient* planned);

// KL_000 belongs to no client: every run clears it, unless a live record carries number
// 0, whose folders these then are.
void clear_folders_of_number_0();

}  // namespace delvoka
