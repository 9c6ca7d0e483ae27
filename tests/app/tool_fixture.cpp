#include "tests/app/tool_fixture.h"

#include "app/client_table.h"
#include "app/delvoka.h"
#include "app/folder_removal.h"
#include "app/main_window.h"
#include "runtime/error/callstack.h"
#include "runtime/error/errorsys.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace {

// In a second process: opens the shared client table args[0] and takes the lock of
// record args[1]. A holder tells the parent "locked" (or "refused") and waits for a
// line before it goes on; then the change, then it lets go.
int with_record_locked(const std::vector<std::string>& args, bool holder,
                       const std::function<void()>& change) {
  db::DBSELECTAREA(1);
  if (!db::DBUSEAREA(false, {}, args.at(0), std::nullopt, true)) return 3;
  db::DBGOTO(std::stoll(args.at(1)));
  const bool locked = db::RLOCK();
  if (holder) {
    testing_support::tell_parent(locked ? "locked" : "refused");
    testing_support::hear_parent();
  } else if (!locked) {
    return 4;
  }
  change();
  db::DBUNLOCK();
  db::DBCLOSEALL();
  return 0;
}

// Changes the current record as another program of the suite may: "delete" deletes it,
// field 1 (BROJ) takes a number, field 9 (BRISATI) "T" or "F".
void change_record(const std::string& field, const std::string& value) {
  if (field == "delete") {
    db::DBDELETE();
    return;
  }
  const long long position = std::stoll(field);
  db::FIELDPUT(position, position == 9 ? rt::Value(value == "T")
                                       : rt::Value(rt::Number::integer(std::stoll(value), 4)));
}

}  // namespace

// Locks one record of the shared client table in a second process until told.
CHILD_ROUTINE(lock_client_record) {
  return with_record_locked(args, true, [] {});
}

// Changes one client record in the shared table under the record lock, as another
// program of the suite may do while the list is shown (see change_record).
CHILD_ROUTINE(change_client) {
  return with_record_locked(args, false, [&args] { change_record(args.at(2), args.at(3)); });
}

// Holds the lock of one client record until told, then changes the record before
// letting go, as a purge or a renumbering under the lock would.
CHILD_ROUTINE(change_client_after_holding) {
  return with_record_locked(args, true, [&args] { change_record(args.at(2), args.at(3)); });
}

CHILD_ROUTINE(purge_killed_after_folder) {
  app_testing::ToolPlatform platform;
  platform.executable = os::platform().current_directory() + "/delvoka-killed";
  int removals_left = std::stoi(args.at(1));
  platform.folder_removed = [&](const std::string& name) {
    if (name == args.at(0) && --removals_left == 0) testing_support::die_at_once();
  };
  os::ScopedPlatform use(platform);
  rt::ERRORSYS();
  ui::ScriptedBoxes boxes;
  boxes.queue_answer(true);
  ui::memory::Options options;
  options.event_loop = [](ui::memory::Operator& window) { window.click(delvoka::main_window::purge_button); };
  options.boxes = &boxes;
  ui::memory::install(std::move(options));
  ui::start_up();
  delvoka::MAIN();
  return 0;
}

namespace app_testing {

namespace {

// An open folder whose removals of subfolders are told to the platform's seam, and
// whose subfolders are opened the same way.
class ObservedFolder final : public os::FolderWrapper {
 public:
  ObservedFolder(os::Folder inner, const std::function<void(const std::string&)>& removed)
      : os::FolderWrapper(std::move(inner)), removed_(removed) {}
  static os::Result<os::Folder> wrap(os::Result<os::Folder> opened,
                                     const std::function<void(const std::string&)>& removed) {
    if (!opened.ok()) return opened;
    return os::Folder(std::make_unique<ObservedFolder>(std::move(opened.value()), removed));
  }

  os::Result<os::Folder> open_folder(const std::string& name) override {
    return wrap(target().open_folder(name), removed_);
  }
  os::WinCode remove_folder(const std::string& name, const os::FolderHandle& emptied) override {
    const os::WinCode removed = target().remove_folder(name, emptied);
    if (removed == os::code::ok) removed_(name);
    return removed;
  }

 private:
  const std::function<void(const std::string&)>& removed_;
};

// The client table's layout, or the old one without the delete mark.
rt::Value layout(bool nine_fields) {
  rt::Value fields = delvoka::current_layout();
  if (!nine_fields) fields.array().pop_back();
  return fields;
}

[[noreturn]] void throw_fatal_report(rt::ERROR_& error) {
  std::vector<std::string> routines;
  for (const rt::ActiveRoutine& routine : rt::active_routines()) routines.push_back(routine.name);
  throw FatalReport{error.GENCODE(), error.SUBCODE(), error.DESCRIPTION(), std::move(routines)};
}

}  // namespace

void ToolTest::change_client(long long record, const std::string& field, const std::string& value) {
  testing_support::ChildProcess other(testing_support::child_command(
      "change_client", {tree / "DATA/klijenti.dbf", std::to_string(record), field, value}));
  ASSERT_EQ(other.wait(), 0);
}

void ToolTest::purge_killed_after(const std::string& folder, int modules_done) {
  testing_support::ChildProcess killed(
      testing_support::child_command("purge_killed_after_folder", {folder, std::to_string(modules_done)}), {},
      tree.path());
  ASSERT_EQ(killed.wait(), testing_support::died_at_once_status);
}

testing_support::ChildProcess ToolTest::change_after_holding(long long record, const std::string& field,
                                                             const std::string& value) {
  return testing_support::ChildProcess(testing_support::child_command(
      "change_client_after_holding", {tree / "DATA/klijenti.dbf", std::to_string(record), field, value}));
}

os::Result<os::Folder> ToolPlatform::open_folder(const std::string& path) {
  auto opened = FixedClockPlatform::open_folder(path);
  if (!folder_removed) return opened;
  return ObservedFolder::wrap(std::move(opened), folder_removed);
}

void PrintTo(const ClientInTable& client, std::ostream* out) {
  *out << "{" << client.number << ", \"" << client.name << "\"" << (client.marked ? ", marked" : "")
       << (client.deleted ? ", deleted" : "") << "}";
}

os::Result<os::File> ToolPlatform::open_file(const std::string& path, os::Access access, os::Share share,
                                             os::Disposition disposition) {
  if (client_table_open && path.ends_with("klijenti.dbf")) {
    const os::WinCode refusal = client_table_open(share);
    if (refusal != os::code::ok) return os::Result<os::File>::failure(refusal);
  }
  return FixedClockPlatform::open_file(path, access, share, disposition);
}

void ToolTest::SetUp() {
  DataTreeTestOn<ToolPlatform>::SetUp();
  // The tests of the purge's own steps see its log and tree exactly as a purge without
  // archives leaves them; the archive's tests write settings of their own over these.
  tree.write(archive_off_settings_file, archive_off_settings);
  rt::ERRORSYS();
  rt::set_fatal_report(throw_fatal_report);
  install_window();
  ui::start_up();
  rt::set_fatal_report(throw_fatal_report);
}

void ToolTest::TearDown() {
  db::DBCLOSEALL();
  rt::set_fatal_report(nullptr);
  DataTreeTestOn<ToolPlatform>::TearDown();
}

void ToolTest::write_client_table(const std::vector<ClientInTable>& clients, bool nine_fields) {
  tree.make_dirs("DATA");
  const std::string table = tree / "DATA/klijenti.dbf";
  ASSERT_TRUE(db::DBCREATE(table, layout(nine_fields)));
  db::DBSELECTAREA(9);
  ASSERT_TRUE(db::DBUSEAREA(false, {}, table, std::string("WRITER"), false));
  for (const ClientInTable& client : clients) {
    db::DBAPPEND();
    db::FIELDPUT(1, rt::Value(rt::Number::integer(client.number, 4)));
    db::FIELDPUT(3, rt::Value(rt::utf8_to_cp1250(client.name)));
    if (nine_fields) db::FIELDPUT(9, rt::Value(client.marked));
    if (client.deleted) db::DBDELETE();
  }
  db::DBCLOSEAREA();
  db::DBSELECTAREA(1);
}

void ToolTest::append_client(long long number, const std::string& name) {
  const long long previous = db::current_area();
  db::DBSELECTAREA(8);
  ASSERT_TRUE(db::DBUSEAREA(false, {}, "data\\klijenti", std::string("RESTORE"), true));
  ASSERT_TRUE(db::DBAPPEND());
  db::FIELDPUT(1, rt::Value(rt::Number::integer(number, 4)));
  db::FIELDPUT(3, rt::Value(rt::utf8_to_cp1250(name)));
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

std::vector<ClientInTable> ToolTest::read_client_table() {
  std::vector<ClientInTable> clients;
  const long long previous = db::current_area();
  db::DBSELECTAREA(9);
  if (!db::DBUSEAREA(false, {}, tree / "DATA/klijenti.dbf", std::string("READER"), true, true)) {
    ADD_FAILURE() << "cannot read the client table";
    return clients;
  }
  const bool nine = db::FCOUNT() == 9;
  for (db::DBGOTOP(); !db::EOF_(); db::DBSKIP(1)) {
    ClientInTable client{db::FIELDGET(1).number().as_int(),
                         rt::cp1250_to_utf8(rt::ALLTRIM(db::FIELDGET(3).text()))};
    client.marked = nine && db::FIELDGET(9).logical();
    client.deleted = db::DELETED();
    clients.push_back(client);
  }
  db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
  return clients;
}

testing_support::ChildProcess ToolTest::hold_record_lock(long long record) {
  return testing_support::ChildProcess(testing_support::child_command(
      "lock_client_record", {tree / "DATA/klijenti.dbf", std::to_string(record)}));
}

void ToolTest::make_module_folders() {
  for (const char* module : delvoka::module_folders) tree.make_dirs(std::string("DATA/") + module);
}

void ToolTest::install_window() {
  ui::memory::Options options;
  options.event_loop = [this](ui::memory::Operator& window) {
    if (operator_script) operator_script(window);
  };
  options.boxes = &boxes;
  ui::memory::install(std::move(options));
}

void ToolTest::run_tool() {
  install_window();
  delvoka::MAIN();
}

std::vector<std::string> ToolTest::run_one_purge() {
  std::vector<std::string> rows;
  operator_script = [&rows](ui::memory::Operator& window) {
    window.click(delvoka::main_window::purge_button);
    rows = grid_rows();
  };
  run_tool();
  return rows;
}

std::vector<std::string> ToolTest::grid_rows() {
  std::vector<std::string> rows;
  for (long long n = 1; n <= delvoka::main_window::row_count(); ++n) {
    const delvoka::main_window::GridRow row = delvoka::main_window::row(n);
    rows.push_back(std::to_string(row.mark) + "|" + rt::cp1250_to_utf8(row.name) + "|" + row.number);
  }
  return rows;
}

std::vector<std::string> ToolTest::box_texts() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes.boxes()) texts.push_back(rt::cp1250_to_utf8(box.text));
  return texts;
}

}  // namespace app_testing
