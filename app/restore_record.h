// The client's record in its archive (klijent.dbf): proved to be one record of the
// client table's layout, numbered as the archive's client, by the table engine's own
// reading, and appended to the client table last of all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/os/os.h"
#include "runtime/values/value.h"

namespace delvoka {

struct ArchivedRecord {
  std::vector<rt::Value> fields;  // by position, as the engine reads them
  std::string name;               // ALLTRIM(NAZIV), Windows-1250
};

struct RecordCheck {
  std::optional<ArchivedRecord> record;
  std::string refusal;  // Windows-1250, when there is no record
};

// Writes `bytes` to a new file of its own in the data folder (`data`, the folder the
// client table of work area 1 lies in), opens it with the engine read-only in the first
// free work area, and takes its one record when its fields are those of work area 1's
// table (DBSTRUCT), its BROJ holds `client` as the suite writes numbers and it is not
// deleted. The file is closed and deleted in every case; work area 1 is selected after.
// An error the engine raises while it reads the file is a refusal, never the fatal
// error report.
RecordCheck read_archived_record(const std::string& bytes, long long client, os::FolderHandle& data);

// Appends the record to the client table of work area 1 (shared; the engine takes the
// append lock and locks the new record), every field from the archive and BRISATI
// false, then releases the lock and commits. False when the append was refused.
bool append_archived_record(const ArchivedRecord& record);

}  // namespace delvoka
