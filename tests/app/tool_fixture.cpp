#include "tests/app/tool_fixture.h"

#include "app/client_table.h"
#include "app/delvoka.h"
#include "runtime/error/callstack.h"
#include "runtime/error/errorsys.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

// Locks one record of the shared client table in a second process until told.
CHILD_ROUTINE(lock_client_record) {
  db::DBSELECTAREA(1);
  if (!db::DBUSEAREA(false, {}, args.at(0), std::nullopt, true)) return 3;
  db::DBGOTO(std::stoll(args.at(1)));
  testing_support::tell_parent(db::RLOCK() ? "locked" : "refused");
  testing_support::hear_parent();
  db::DBUNLOCK();
  db::DBCLOSEALL();
  return 0;
}

namespace app_testing {

namespace {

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
    window.click("Btn1");
    rows = grid_rows();
  };
  run_tool();
  return rows;
}

std::vector<std::string> ToolTest::grid_rows() {
  std::vector<std::string> rows;
  const long long count = ui::GETPROPERTY("Win1", "klijenti", "itemcount").number().as_int();
  for (long long n = 1; n <= count; ++n) {
    const rt::Array row = ui::GETPROPERTY("Win1", "klijenti", "item", rt::Value(n)).array();
    rows.push_back(std::to_string(row[0].number().as_int()) + "|" + rt::cp1250_to_utf8(row[1].text()) + "|" +
                   row[2].text());
  }
  return rows;
}

std::vector<std::string> ToolTest::box_texts() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes.boxes()) texts.push_back(rt::cp1250_to_utf8(box.text));
  return texts;
}

}  // namespace app_testing
