// The client list (POPUNI's work): the grid's rows built from the client table.
#pragma once

namespace delvoka {

// Rebuilds every client row from work area 1, in record order: row n stands for
// record n. Leaves work area 1 past its last record.
void fill_client_list();

}  // namespace delvoka
