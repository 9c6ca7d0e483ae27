/*
 * Snapshots a folder tree for before-and-after comparison, keyed by each entry's path relative to
 * the folder, and drives the console program through a restore. Each snapshot records a file's
 * bytes, the modification time in whole seconds and the read-only flag; folders carry no bytes.
 * data_state zeroes the times of DATA's direct subfolders so that a restore's temporary folders in
 * them do not count. restore either passes --yes or types one answer and closes the input.
 */
#include "tests/app/restore_fixture.h"

#include <filesystem>

#include "runtime/os/os.h"

namespace app_testing {

void PrintTo(const EntryState& state, std::ostream* out) {
  *out << (state.folder ? "<folder>" : std::to_string(state.bytes.size()) + " bytes") << " at "
       << state.modified << (state.read_only ? " read-only" : "");
}

std::map<std::string, EntryState> tree_state(const std::string& folder) {
  std::map<std::string, EntryState> all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testing_support::as_path(folder))) {
    const std::string path = testing_support::utf8_of(entry.path());
    auto described = os::platform().stat_entry(path);
    // A stat failure marks the test failed and leaves the entry out of the map, rather than
    // recording a default state.
    EXPECT_TRUE(described.ok()) << path;
    if (!described.ok()) continue;
    EntryState state;
    state.folder = entry.is_directory();
    if (!state.folder) state.bytes = testing_support::read_file(path);
    state.modified = described->modified_exact.seconds;
    state.read_only = (described->attributes & os::attr_readonly) != 0;
    // The key uses the folder as its root, e.g. "MORV/KL_005/a.txt" for a file three levels down.
    all[testing_support::utf8_of(std::filesystem::relative(entry.path(), testing_support::as_path(folder)))] = state;
  }
  return all;
}

std::map<std::string, EntryState> RestoreTest::data_state() const {
  std::map<std::string, EntryState> state = tree_state(tree / "DATA");
  for (auto& [name, entry] : state)
    if (entry.folder && name.find('/') == std::string::npos) entry.modified = 0;
  return state;
}

void RestoreTest::SetUp() {
  ConsoleTest::SetUp();
  run({"--list"});  // the table takes its current layout here, not in a restore
}

std::string RestoreTest::restore(const std::string& archive, int expected_status, const char* answer) {
  if (answer == nullptr) return run({"--restore", archive, "--yes"}, expected_status);
  auto program = start({"--restore", archive});
  program->send_line(answer);
  // Closing the input lets the program see end of input after the single answer instead of waiting
  // for more.
  program->close_input();
  std::string output = program->read_all();
  EXPECT_EQ(program->wait(), expected_status) << output;
  return output;
}

}  // namespace app_testing
