// Waiting for the record lock of a client, as the toggle and the purge run do.
#pragma once

#include <string>

namespace delvoka {

enum class RecordLock {
  taken,             // at the first try: no other program held the record
  taken_after_wait,  // another program held it first and may have changed it meanwhile
  given_up,          // the operator (or Ctrl+C, or the console's time limit) ended the wait
};

// Positions work area 1 on the record and takes its lock, trying again while another
// program holds it. After about a second of waiting the operator sees a box naming the
// client, with one button to give up; while it is open nothing else of the window takes
// input, and every retry positions the work area on the record again. Ctrl+C held by a
// front end ends the wait at once, as the button does. Nothing has changed when the
// wait was given up.
RecordLock lock_client_record(long long record, const std::string& client_name);

}  // namespace delvoka
