// The plan of a purge run: before the operator is asked, every marked client's folders
// in the thirteen module data folders are looked through, read-only, and its record is
// read, so that the question can say what goes, and a client that could not go whole
// loses nothing at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/folder_removal.h"
#include "app/main_window.h"
#include "runtime/values/value.h"

namespace delvoka {

struct PlannedClient {
  long long row = 0;  // the grid row, which stands for the record of that number
  rt::Number number;  // as the row shows it
  std::string name;   // as the row shows it
  std::vector<std::string> modules_with_folder;
  std::uint64_t files = 0, folders = 0, bytes = 0;
  // The first thing that would keep the client from going whole: while there is one,
  // none of its folders is touched and its record and mark stay.
  std::optional<Blocker> blocker;
};

struct PurgePlan {
  std::vector<PlannedClient> clients;  // the marked rows, in row order
  // The archive folder the run will write to, for the question; empty while the purge
  // writes no archive.
  std::string archive_folder;

  // The planned client of grid row n, or nullptr when the row was not marked then.
  const PlannedClient* for_row(long long row) const;
  // Whether every planned client could go whole.
  bool all_can_go() const;
};

// Plans every marked row of the client grid: looks through its folders and reads work
// area 1 (read once for all clients, left on no particular record). Changes nothing, in
// the data tree or the table; logs nothing.
PurgePlan make_purge_plan();

// Plans the folders of the client of grid row n alone, as make_purge_plan would, for a
// row marked after the plan was made: its record is the caller's to check. Work area 1
// is not touched.
PlannedClient plan_client_folders(long long row, const main_window::GridRow& client);

// The summary the purge question shows above its last line (Windows-1250): the clients,
// folders, files and size that go, and the first few clients that stay with their
// reasons. Lines end in CR LF; the last has none.
std::string plan_summary(const PurgePlan& plan);

// One line per planned client for the console's dry run (Windows-1250): number, name,
// folders, files, bytes, and the blocker or "-", separated by two blanks.
std::vector<std::string> plan_lines(const PurgePlan& plan);

}  // namespace delvoka
