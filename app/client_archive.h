// A client's archive, written before any of its folders goes: every module folder of
// the client, its record as a one-record table, and sadrzaj.txt (see archive_format.h),
// in one ZIP file that is read back and verified before it takes its name.
#pragma once

#include <string>

#include "app/archived_files.h"
#include "runtime/values/value.h"

namespace delvoka {

struct ClientArchive {
  std::string file_name;  // the verified archive's name in its folder; empty when none
  std::string failure;    // why there is none, for the log (Windows-1250)
  ArchivedFiles files;    // what the removal of the client's folders holds to
};

// Archives the client whose record is the current record of work area 1 (its lock held
// by the caller) into `folder`: the client's folder in every module that has one, read
// through open folders and never through a link; the record, written by the table
// engine into a temporary table in `folder` that is removed again; sadrzaj.txt last.
// Work area 1 is left as it was, its record lock included. On any failure (a file
// that cannot be read, a link or special file, a full disk, a verification that fails)
// no archive is left under a final name and nothing of the client has been touched.
ClientArchive archive_client(const std::string& folder, const rt::Number& client, const std::string& name);

}  // namespace delvoka
