// The purge run killed at random moments. The console front end, copied into generated
// data trees, runs the purge unattended and is killed with SIGKILL; then the tool is
// started again, and the tree and the client table must show that nothing was lost:
// the table opens, no client appears twice, a client record is gone only when every
// folder of the client is gone, clients that were not marked keep their record and
// every file, and nothing outside the client folders changes. After the kills of a
// tree, one more purge run must finish the job.
//
// The purge writes each client's archive before its folders go: no archive lies under a
// final name that does not verify, and no file is gone that no verified archive holds.
//
// A kill during the pack's moving pass leaves moved records in the file twice until
// the next start finishes the pack; the harness counts how often it meets that state.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "app/client_table.h"
#include "app/folder_removal.h"
#include "runtime/error/errorsys.h"
#include "runtime/text/codepage.h"
#include "runtime/zip/reader.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/child.h"

// Packs the client table as the tool does and ends the process at once when the pass
// has read the given number of records.
CHILD_ROUTINE(pack_and_die) {
  rt::ERRORSYS();
  db::DBSELECTAREA(1);
  if (!db::DBUSEAREA(false, {}, args.at(0), std::nullopt, false)) return 3;
  long long read = 0;
  db::DBPACK([&, die_at = std::stoll(args.at(1))] {
    if (++read == die_at) raise(SIGKILL);
  });
  return 0;
}

// Holds the client table open (shared) until the parent says so.
CHILD_ROUTINE(hold_table_open) {
  db::DBSELECTAREA(1);
  testing_support::tell_parent(db::DBUSEAREA(false, {}, args.at(0), std::nullopt, true) ? "ready"
                                                                                        : "refused");
  testing_support::hear_parent();
  return 0;
}

namespace {

using app_testing::ClientInTable;
using testing_support::ChildProcess;
namespace fs = std::filesystem;

constexpr int trees = 10;
constexpr int kills_per_tree = 10;
constexpr int clients = 9999;
constexpr int header_length = 322;
constexpr int record_length = 209;
constexpr long long blocked_client = 40;  // keeps a read-only file in MORV
constexpr int marked_per_run = 30;

struct Record {
  long long number = 0;
  bool deleted = false;
  bool marked = false;
};

// The client table read byte by byte, as the kill left it (no engine involved).
std::vector<Record> raw_records(const std::string& path) {
  const std::string bytes = testing_support::read_file(path);
  std::vector<Record> records;
  for (std::size_t at = header_length; at + record_length <= bytes.size(); at += record_length) {
    Record record;
    record.number = std::atoll(bytes.substr(at + 1, 4).c_str());
    record.deleted = bytes[at] == '*';
    record.marked = bytes[at + 208] == 'T';
    records.push_back(record);
  }
  return records;
}

// Client numbers that more than one record carries.
int twins(const std::vector<Record>& records) {
  std::map<long long, int> seen;
  for (const Record& record : records) ++seen[record.number];
  int doubled = 0;
  for (const auto& [number, count] : seen) doubled += count > 1 ? count - 1 : 0;
  return doubled;
}

struct Findings {
  int kills = 0;
  int aimed_at_pack = 0;
  int during_moving_pass = 0;  // the pack's progress marker lay beside the table
  int with_twins = 0;          // the file held moved records twice before the restart
  int twin_records = 0;
};

class CrashHarnessTest : public app_testing::ToolTest {
 protected:
  std::string console = tree / "delvoka-console";
  std::mt19937 random{20150305};
  std::set<long long> marked;
  std::map<std::string, std::string> untouchable;                // relative path -> content
  std::map<std::string, std::string> purgeable;                  // marked clients' files -> content
  const std::set<long long> kept_clients{5, 41, 299, 301, 998};  // never marked; folders kept

  std::string program_name() const override { return "crash-harness-runner"; }

  // Clients 1..9999 in record order; about every seventh of the first 300 is marked, so
  // the pack moves almost every record. Marked clients have folders in every module,
  // nested; a few clients that are never marked too; the blocked client cannot be purged.
  void lay_out_tree() {
    std::filesystem::remove_all(tree / "DATA");
    std::filesystem::remove_all(tree / "ARHIVA");
    std::filesystem::remove(tree / "Delvoka.ini");  // archives on, in ARHIVA
    tree.write("Delvoka.log", "");
    purgeable.clear();
    make_module_folders();
    marked.clear();
    untouchable.clear();
    std::vector<ClientInTable> table;
    for (long long n = 1; n <= clients; ++n) {
      const bool mark = n <= 300 && (n % 7 == 3 || n == blocked_client);
      if (mark) marked.insert(n);
      table.push_back({n, "Klijent " + std::to_string(n), mark});
    }
    write_client_table(table);
    for (long long n : marked) fill_client_folders(n);
    for (long long n : kept_clients) fill_client_folders(n, true);
    keep("DATA/FIZO/postavke.ini", "[postavke]");
    keep("DATA/OSTALO/popis.txt", "ostalo");
    tree.write("DATA/MORV/KL_040/zakljucano.txt", "samo za citanje");
    chmod((tree / "DATA/MORV/KL_040/zakljucano.txt").c_str(), 0444);
  }
  void fill_client_folders(long long n, bool keep_them = false) {
    const std::string folder = delvoka::client_folder_name(rt::Number::integer(n));
    for (const char* module : delvoka::module_folders) {
      const std::string base = std::string("DATA/") + module + "/" + folder;
      for (const char* file : {"/glavna.dbf", "/.skriveno", "/GOD2014/stavke.dbf", "/GOD2014/ARHIVA/a.txt"}) {
        if (keep_them) {
          keep(base + file, base);
        } else {
          tree.write(base + file, base);
          purgeable[base + file] = base;
        }
      }
    }
  }
  // Marks more clients that have folders, as the operator would before the next run,
  // so that every run has folders to remove, records to delete and a pack that moves
  // nearly every record. The tool is not running; the marks go in under record locks.
  void mark_more_clients() {
    std::vector<long long> candidates;
    for (const Record& record : raw_records(tree / "DATA/klijenti.dbf"))
      if (!record.deleted && record.number <= 999 && marked.count(record.number) == 0 &&
          kept_clients.count(record.number) == 0)
        candidates.push_back(record.number);
    std::shuffle(candidates.begin(), candidates.end(), random);
    if (candidates.size() > marked_per_run) candidates.resize(marked_per_run);
    db::DBSELECTAREA(9);
    ASSERT_TRUE(db::DBUSEAREA(false, {}, tree / "DATA/klijenti.dbf", std::string("MARKER"), true));
    for (db::DBGOTOP(); !db::EOF_(); db::DBSKIP(1)) {
      const long long number = db::FIELDGET(1).number().as_int();
      if (std::find(candidates.begin(), candidates.end(), number) == candidates.end()) continue;
      ASSERT_TRUE(db::RLOCK());
      db::FIELDPUT(9, rt::Value(true));
      db::DBUNLOCK();
      marked.insert(number);
      fill_client_folders(number);
    }
    db::DBCLOSEAREA();
  }
  void keep(const std::string& relative, const std::string& content) {
    tree.write(relative, content);
    untouchable[relative] = content;
  }

  std::unique_ptr<ChildProcess> start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), console);
    return std::make_unique<ChildProcess>(arguments, std::vector<std::pair<std::string, std::string>>{},
                                          tree.path());
  }
  // Starts the tool again and lets it end: it opens the table (finishing an interrupted
  // pack) and lists the clients.
  void restart() {
    auto program = start({"--list"});
    const std::string output = program->read_all(120000);
    ASSERT_EQ(program->wait(), 0) << output.substr(0, 2000);
    ASSERT_NE(output.find("klijenata:"), std::string::npos) << output.substr(0, 2000);
  }
  // How many purge runs the activity log has seen to their "End" line (the pack follows it).
  std::size_t runs_ended() const {
    const std::string log = tree.read("Delvoka.log");
    std::size_t count = 0;
    for (std::size_t at = log.find(" : End\t"); at != std::string::npos; at = log.find(" : End\t", at + 1))
      ++count;
    return count;
  }
  // Waits until the running purge has written its "End" line; false when it ended first.
  bool wait_for_pack(std::size_t ended_before) {
    for (int waited_ms = 0; waited_ms < 60000; ++waited_ms) {
      if (runs_ended() > ended_before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  struct RunTimes {
    double whole = 0;
    double from_end_line = 0;  // the pack, the refill and the end of the program
  };
  RunTimes full_run() {
    const std::size_t ended_before = runs_ended();
    const auto began = std::chrono::steady_clock::now();
    auto program = start({"--purge", "--yes"});
    EXPECT_TRUE(wait_for_pack(ended_before));
    const auto end_line = std::chrono::steady_clock::now();
    program->read_all(120000);
    // The blocked client stays marked, so every full run ends with "marks left behind".
    EXPECT_EQ(program->wait(), 2);
    const auto ended = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(ended - began).count(),
            std::chrono::duration<double>(ended - end_line).count()};
  }

  bool client_has_folder(long long n) const {
    const std::string folder = delvoka::client_folder_name(rt::Number::integer(n));
    for (const char* module : delvoka::module_folders)
      if (fs::exists(fs::symlink_status(tree / (std::string("DATA/") + module + "/" + folder)))) return true;
    return false;
  }
  void check_invariants() {
    const std::vector<Record> records = raw_records(tree / "DATA/klijenti.dbf");
    EXPECT_EQ(twins(records), 0);
    std::set<long long> live;
    for (const Record& record : records)
      if (!record.deleted) live.insert(record.number);
    for (long long n = 1; n <= clients; ++n) {
      if (live.count(n) != 0) continue;
      ASSERT_TRUE(marked.count(n) != 0) << "client " << n << " was not marked and lost its record";
      ASSERT_FALSE(client_has_folder(n)) << "client " << n << " lost its record but keeps a folder";
    }
    EXPECT_EQ(live.count(blocked_client), 1u);
    for (const auto& [relative, content] : untouchable) EXPECT_EQ(tree.read(relative), content) << relative;
    check_archives();
  }
  // Every archive under a final name verifies, entry by entry; every file of a marked
  // client that is gone lies in one of them with its bytes.
  void check_archives() {
    std::map<std::string, std::string> archived;  // "MODULE/KL_nnn/..." -> bytes
    if (fs::is_directory(tree / "ARHIVA")) {
      for (const auto& found : fs::directory_iterator(tree / "ARHIVA")) {
        const std::string name = found.path().filename().string();
        if (!name.ends_with(".zip")) continue;  // a temporary name of a writer killed
        ASSERT_TRUE(read_verified(found.path().string(), archived)) << name << " does not verify";
      }
    }
    for (const auto& [relative, content] : purgeable) {
      if (fs::exists(fs::symlink_status(tree / relative))) continue;
      const auto held = archived.find(relative.substr(std::string("DATA/").size()));
      ASSERT_TRUE(held != archived.end()) << relative << " is gone and in no verified archive";
      EXPECT_EQ(held->second, content) << relative;
    }
  }
  static bool read_verified(const std::string& path, std::map<std::string, std::string>& archived) {
    auto file =
        os::platform().open_file(path, os::Access::read, os::Share::shared, os::Disposition::open_existing);
    if (!file.ok()) return false;
    auto reader = zip::ArchiveReader::open(*file.value());
    if (!reader.ok()) return false;
    for (std::size_t i = 0; i < reader->entries().size(); ++i) {
      std::string bytes;
      auto read = reader->read(i, [&](const unsigned char* data, std::size_t size) {
        bytes.append(reinterpret_cast<const char*>(data), size);
        return os::code::ok;
      });
      if (!read.ok()) return false;
      if (reader->entries()[i].kind == zip::EntryKind::file) archived[reader->entries()[i].name] = bytes;
    }
    return true;
  }
  void check_finished() {
    for (long long n : marked) {
      const bool gone = n != blocked_client;
      EXPECT_EQ(client_has_folder(n), !gone) << "client " << n;
    }
    std::vector<Record> records = raw_records(tree / "DATA/klijenti.dbf");
    EXPECT_EQ(records.size(), static_cast<std::size_t>(clients) - marked.size() + 1);
    for (const Record& record : records) EXPECT_FALSE(record.deleted) << record.number;
    EXPECT_NE(tree.read("Delvoka.log").find("GRESKA! Klijent:40 Klijent 40 NIJE pobrisan"),
              std::string::npos);
  }

  void SetUp() override {
    ToolTest::SetUp();
    std::filesystem::copy_file(DELVOKA_CONSOLE, console);
  }
};

// Half of the kills come at any moment of a run, the other half at a moment after the
// run's "End" line, while it packs the table.
TEST_F(CrashHarnessTest, KilledPurgeRunsLoseNothingAndTheNextRunFinishes) {
  lay_out_tree();
  const RunTimes full = full_run();
  check_finished();
  Findings findings;
  for (int t = 0; t < trees; ++t) {
    SCOPED_TRACE("tree " + std::to_string(t));
    lay_out_tree();
    for (int k = 0; k < kills_per_tree; ++k) {
      SCOPED_TRACE("kill " + std::to_string(k));
      mark_more_clients();
      const bool aim_at_pack = k % 2 == 1;
      const std::size_t ended_before = runs_ended();
      auto program = start({"--purge", "--yes"});
      std::uniform_real_distribution<double> moment(0.0, aim_at_pack ? full.from_end_line : full.whole);
      if (aim_at_pack && !wait_for_pack(ended_before)) ADD_FAILURE() << "the run never packed";
      std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
      program->kill_now();
      program->wait();
      ++findings.kills;
      findings.aimed_at_pack += aim_at_pack ? 1 : 0;
      const bool moving = tree.exists("DATA/klijenti.pak");
      const int doubled = twins(raw_records(tree / "DATA/klijenti.dbf"));
      findings.during_moving_pass += moving ? 1 : 0;
      findings.with_twins += doubled > 0 ? 1 : 0;
      findings.twin_records += doubled;
      restart();
      EXPECT_FALSE(tree.exists("DATA/klijenti.pak"));
      check_invariants();
    }
    full_run();
    check_finished();
    check_invariants();
  }
  std::printf(
      "crash harness: %d kills (%d of them after the run's End line; a full run takes %.3f s, its pack "
      "and the rest %.3f s): %d came during the pack's moving pass, %d left moved records twice in the "
      "file (%d twin records in all), and every restart finished the pack\n",
      findings.kills, findings.aimed_at_pack, full.whole, full.from_end_line, findings.during_moving_pass,
      findings.with_twins, findings.twin_records);
  EXPECT_EQ(findings.kills, trees * kills_per_tree);
}

}  // namespace

namespace {

// The tool started after a pack was killed in the middle of its moving pass.
class InterruptedPackTest : public app_testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    make_module_folders();
    write_client_table({{1, "Prvi"}, {2, "Drugi", true, true}, {3, "Treci"}, {4, "Cetvrti"}, {5, "Peti"}});
    ChildProcess packer(testing_support::child_command("pack_and_die", {tree / "DATA/klijenti.dbf", "4"}));
    ASSERT_EQ(packer.wait(), 128 + SIGKILL);
    ASSERT_TRUE(db::pack_interrupted(tree / "DATA/klijenti.dbf"));
  }
};

TEST_F(InterruptedPackTest, TheStartFinishesThePackAndSaysSo) {
  std::vector<std::string> shown;
  operator_script = [&](ui::memory::Operator&) { shown = grid_rows(); };
  run_tool();
  EXPECT_EQ(shown, (std::vector<std::string>{"0|Prvi|1", "0|Treci|3", "0|Cetvrti|4", "0|Peti|5"}));
  EXPECT_FALSE(tree.exists("DATA/klijenti.pak"));
  EXPECT_EQ(activity_lines(), std::vector<std::string>{stamped(
                                  rt::utf8_to_cp1250("Dovršeno prekinuto pakiranje baze klijenti.dbf."))});
}

TEST_F(InterruptedPackTest, WhileAnotherProgramHoldsTheTableTheToolStopsAndChangesNothing) {
  const std::string before = tree.read("DATA/klijenti.dbf");
  ChildProcess holder(testing_support::child_command("hold_table_open", {tree / "DATA/klijenti.dbf"}));
  ASSERT_EQ(holder.read_line(), "ready");
  bool window_shown = false;
  operator_script = [&](ui::memory::Operator&) { window_shown = true; };
  run_tool();
  EXPECT_FALSE(window_shown);
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_EQ(box_texts()[0].rfind("Pakiranje baze klijenti.dbf je prekinuto i nije dovršeno", 0), 0u);
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), before);
  EXPECT_TRUE(tree.exists("DATA/klijenti.pak"));
}

}  // namespace
