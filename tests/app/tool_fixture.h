// The whole tool on a data tree in a temporary folder: the in-memory window driven by
// an operator script, message boxes answered from a queue, the fatal error report
// observed, and client tables written and read through the engine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/db.h"
#include "tests/app/app_fixture.h"
#include "tests/support/child.h"
#include "tests/support/scripted_boxes.h"
#include "ui/memory_toolkit.h"

namespace app_testing {

// A client record as a test writes and reads it; the name in UTF-8 (stored as
// Windows-1250, blanks around it allowed when writing).
struct ClientInTable {
  long long number;
  std::string name;
  bool marked = false;
  bool deleted = false;
  bool operator==(const ClientInTable&) const = default;
};
void PrintTo(const ClientInTable& client, std::ostream* out);

// The fatal error report, as a test sees it.
struct FatalReport {
  long long gencode;
  long long subcode;
  std::string description;
  std::vector<std::string> routines;  // the active routines, innermost first
};

// The platform the tool runs on in these tests: the fixed clock and exe path of the
// data-tree fixture, plus opens of the client table that can be refused on demand, as
// when another program takes the table exclusively at an awkward moment.
class ToolPlatform : public FixedClockPlatform {
 public:
  // Called for every open of a file named klijenti.dbf; a code refuses the open.
  std::function<os::WinCode(os::Share)> client_table_open;
  os::Result<os::File> open_file(const std::string& path, os::Access access, os::Share share,
                                 os::Disposition disposition) override;
  // What the machine sees of other programs' opens in a folder, when a test decides it.
  std::function<os::OpenFileSight(const std::string& folder)> sight;
  os::OpenFileSight open_file_sight(const std::string& folder) override {
    return sight ? sight(folder) : FixedClockPlatform::open_file_sight(folder);
  }
  // Called with its name after every folder removed through an open folder (the way the
  // purge removes client folders): a fault seam that can end the process right there.
  std::function<void(const std::string& name)> folder_removed;
  os::Result<os::Folder> open_folder(const std::string& path) override;
};

// The settings file every tool test starts with: archives off.
inline constexpr const char* archive_off_settings_file = "Delvoka.ini";
inline constexpr const char* archive_off_settings = "[Arhiva]\r\nUkljucena=0\r\n";

class ToolTest : public DataTreeTestOn<ToolPlatform> {
 protected:
  ui::ScriptedBoxes boxes;
  std::function<void(ui::memory::Operator&)> operator_script;

  void SetUp() override;
  void TearDown() override;

  // Writes DATA/klijenti.dbf in the nine-field layout (or the old eight-field one).
  void write_client_table(const std::vector<ClientInTable>& clients, bool nine_fields = true);
  // Another open of the client table (in this process, shared) appends a client, as the
  // restore from an archive does.
  static void append_client(long long number, const std::string& name);
  // Reads the client table back: number, trimmed name, mark, deleted flag.
  std::vector<ClientInTable> read_client_table();
  // Another program holding the lock of one client record until it is told to let go
  // (send it a line); it answers "locked" once it holds the lock.
  testing_support::ChildProcess hold_record_lock(long long record);
  // The same, but before it lets go it changes the record: `field` "delete" deletes it,
  // "1" gives it the number `value`, "9" sets the mark ("T" or "F").
  testing_support::ChildProcess change_after_holding(long long record, const std::string& field,
                                                     const std::string& value = "");
  // Another program of the suite changes a client record under its lock, as
  // change_after_holding does, at once.
  void change_client(long long record, const std::string& field, const std::string& value = "");
  // Runs the whole tool in a second process in the tree: it clicks the purge button,
  // answers yes, and dies at once, as a kill would, right after the client folder
  // `folder` has gone from the `modules_done`th module (in the order the purge visits
  // them) that had one.
  void purge_killed_after(const std::string& folder, int modules_done);
  // The thirteen module data folders, empty.
  void make_module_folders();
  // Runs the tool from MAIN to the end of its event loop, on a fresh in-memory window.
  void run_tool();
  // Runs the tool, clicks the purge button once and returns the grid's rows afterwards.
  std::vector<std::string> run_one_purge();
  void install_window();
  // The grid's rows as "mark|name|number".
  static std::vector<std::string> grid_rows();
  // The texts of the boxes shown so far, in UTF-8 for readable failures.
  std::vector<std::string> box_texts() const;
};

}  // namespace app_testing
