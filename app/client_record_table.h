// The client's record as a table of its own: the record a purge archives, written by the
// table engine in the client table's own layout, so that any program of the suite reads
// it and a restore can append it as it is.
#pragma once

#include <optional>
#include <string>

namespace delvoka {

// Creates the table `path` (its folder must exist, the name must be free) with the
// layout of the client table in work area 1, appends the current record of work area 1
// to it field by field, closes it, reads its bytes and deletes it again. Work area 1 is
// selected again afterwards, on the same record, with its locks as they were. Nullopt
// when the table could not be made or read (the engine's errors are taken here, not
// shown): no file is left behind that this call made.
std::optional<std::string> client_record_table(const std::string& path);

}  // namespace delvoka
