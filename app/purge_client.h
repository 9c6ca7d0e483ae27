// One client of a purge run: its folder in all thirteen module data folders, then its
// record, under the record's lock; and the folders of number 0, which no client owns.
#pragma once

#include <string>

#include "app/main_window.h"
#include "app/purge_plan.h"

namespace delvoka {

enum class ClientOutcome {
  purged,       // the folders and then the record are gone
  kept,         // nothing of the client's record went (the log says why)
  awaits_pack,  // the record was found deleted: its folders went when it was purged
};

struct PurgedClient {
  ClientOutcome outcome = ClientOutcome::kept;
  std::string archive;  // the file name of the client's verified archive, when one was written
};

// Purges the client of marked row n: it logs every step and failure; the "Ne" box comes
// when the first module's folder cannot go. `planned` is the run's plan of the row
// (nullptr for a row marked since): a client the plan found a blocker for keeps
// everything, and so does one whose folders show one now. With an `archive_folder`, the
// client is archived there first, and only what its verified archive holds goes: a
// client whose archive cannot be made loses nothing, and one whose folders hold a file
// the archive does not (made or changed since) keeps its record and that file. Work
// area 1 is left unlocked.
PurgedClient purge_client(long long n, const main_window::GridRow& row, const PlannedClient* planned,
                          const std::string& archive_folder);

// KL_000 belongs to no client: every run clears it, unless a live record carries number
// 0, whose folders these then are.
void clear_folders_of_number_0();

}  // namespace delvoka
