// Waiting for the record lock of a client, as the toggle and the purge run do.
#pragma once

#include <string>

namespace delvoka {

// Positions work area 1 on the record and takes its lock, trying again while another
// program holds it. After about a second of waiting the operator sees a box naming the
// client, with one button to give up; while it is open nothing else of the window takes
// input, and every retry positions the work area on the record again. True when the
// lock is held; false when the operator gave up (nothing has changed then).
bool lock_client_record(long long record, const std::string& client_name);

}  // namespace delvoka
