// The restore as the operator runs it: the console program in a data tree whose table is
// in its current layout, and the tree's state to the byte, time and attribute.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "tests/app/console_fixture.h"

namespace app_testing {

struct EntryState {
  bool folder = false;
  std::string bytes;          // a file's
  std::int64_t modified = 0;  // seconds since 1970
  bool read_only = false;
  bool operator==(const EntryState&) const = default;
};
void PrintTo(const EntryState& state, std::ostream* out);

// Every entry below `folder` by its relative name ("MORV/KL_005/a.txt").
std::map<std::string, EntryState> tree_state(const std::string& folder);

class RestoreTest : public ConsoleTest {
 protected:
  void SetUp() override;
  // Runs --restore of the archive, answered by --yes or, without it, by `answer` typed
  // at the question; the program's output.
  std::string restore(const std::string& archive, int expected_status, const char* answer = nullptr);
  // DATA with the client table: what a refused restore must leave as it was. The module
  // folders' own times are left out: a restore that fails midway has made and removed
  // its temporary folder in them, and the engine's look at klijent.dbf a file in DATA.
  std::map<std::string, EntryState> data_state() const;
};

}  // namespace app_testing
