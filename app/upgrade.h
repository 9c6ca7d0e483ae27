// The client table's upgrade (UPGRADEKLIJENT's work): a table of the older layout is
// brought to the nine-field layout, keeping a backup copy and writing one line per
// attempt to the upgrade log.
#pragma once

#include <string>

namespace delvoka {

// Brings the client table at full_path to the nine-field layout. True when it has that
// layout (now or already); false when the tool must stop (the operator has been told).
bool upgrade_client_table(const std::string& full_path);

}  // namespace delvoka
