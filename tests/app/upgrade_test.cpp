// The start-up upgrade beside other programs of the suite, and on tables of layouts it
// does not know: whatever it cannot convert without losing a client or a field, it
// leaves as it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/client_table.h"
#include "runtime/error/errorsys.h"
#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"
#include "tests/support/child.h"

namespace {

// Appends one client to the table as a program of the suite does: a shared open, the
// append under the header lock, the close. False when the table could not be opened.
bool append_client(const std::string& table, long long number) {
  db::DBSELECTAREA(1);
  if (!db::DBUSEAREA(false, {}, table, std::nullopt, true)) return false;
  const bool appended = db::DBAPPEND();
  if (appended) {
    db::FIELDPUT(db::FIELDPOS("BROJ"), rt::Value(rt::Number::integer(number, 4)));
    db::FIELDPUT(db::FIELDPOS("NAZIV"), rt::Value("Dodan " + std::to_string(number)));
  }
  db::DBCLOSEAREA();
  return appended;
}

}  // namespace

// Appends the client numbered args[1] to the table at args[0].
CHILD_ROUTINE(append_one_client) {
  rt::ERRORSYS();
  return append_client(args.at(0), std::stoll(args.at(1))) ? 0 : 1;
}

// Appends clients numbered from args[1] on to the table at args[0], one about every millisecond,
// until the file args[2] exists; names each client it appended, one line each. An open
// refused while another program holds the table is tried again.
CHILD_ROUTINE(append_clients_until_told) {
  rt::ERRORSYS();
  long long number = std::stoll(args.at(1));
  while (!std::filesystem::exists(args.at(2))) {
    if (append_client(args.at(0), number))
      testing_support::tell_parent("appended " + std::to_string(number++));
    os::platform().sleep_ms(1);
  }
  return 0;
}

namespace {

using app_testing::ClientInTable;
using app_testing::ToolTest;
using testing_support::ChildProcess;

const std::string changed_meanwhile =
    "Drugi program je promijenio DATA\\KLIJENTI.DBF tijekom nadogradnje; baza nije zamijenjena. "
    "Pokrenite program ponovno.";

// Runs an action just before the rebuild table is copied over the client table, however
// the upgrade copies it.
class BeforeTheCopyBack final : public os::PlatformWrapper {
 public:
  BeforeTheCopyBack(os::Platform& target, std::function<void()> action)
      : os::PlatformWrapper(target), action_(std::move(action)) {}
  os::WinCode copy_file(const std::string& source, const std::string& target) override {
    if (source.ends_with("klijenti1.dbf")) action_();
    return os::PlatformWrapper::copy_file(source, target);
  }
  os::WinCode copy_file_if_unchanged(const std::string& source, const std::string& target,
                                     const std::string& unchanged_from) override {
    if (source.ends_with("klijenti1.dbf")) action_();
    return os::PlatformWrapper::copy_file_if_unchanged(source, target, unchanged_from);
  }

 private:
  std::function<void()> action_;
};

class UpgradeBesideOtherProgramsTest : public ToolTest {
 protected:
  std::string table = tree / "DATA/klijenti.dbf";
  std::vector<ClientInTable> old_clients(int count) {
    std::vector<ClientInTable> clients;
    for (int n = 1; n <= count; ++n) clients.push_back({n, "Klijent " + std::to_string(n)});
    return clients;
  }
  long long fields_of_table() {
    db::DBSELECTAREA(9);
    EXPECT_TRUE(db::DBUSEAREA(false, {}, table, std::string("LOOK"), true, true));
    const long long fields = db::FCOUNT();
    db::DBCLOSEAREA();
    db::DBSELECTAREA(1);
    return fields;
  }
  std::vector<long long> numbers_in_table() {
    std::vector<long long> numbers;
    for (const ClientInTable& client : read_client_table()) numbers.push_back(client.number);
    return numbers;
  }
};

TEST_F(UpgradeBesideOtherProgramsTest, AClientAppendedAfterTheBackupStopsTheUpgradeAndIsKept) {
  write_client_table(old_clients(3), false);
  BeforeTheCopyBack appending(seams, [&] {
    ChildProcess appender(testing_support::child_command("append_one_client", {table, "4"}));
    EXPECT_EQ(appender.wait(), 0);
  });
  {
    os::ScopedPlatform installed(appending);
    run_tool();
  }
  EXPECT_EQ(numbers_in_table(), (std::vector<long long>{1, 2, 3, 4}));
  EXPECT_EQ(fields_of_table(), 8);
  EXPECT_EQ(box_texts(), std::vector<std::string>{changed_meanwhile});
  EXPECT_EQ(tree.read("Kopiraj.log"), stamped(rt::utf8_to_cp1250(changed_meanwhile)) + "\t\r\n");
  // The next start converts the table with the client it found.
  run_tool();
  EXPECT_EQ(numbers_in_table(), (std::vector<long long>{1, 2, 3, 4}));
  EXPECT_EQ(fields_of_table(), 9);
}

// The field's case: a program appending every millisecond or so during the upgrade of 2,000
// clients. Whether the upgrade converts the table or stops, every client stays.
TEST_F(UpgradeBesideOtherProgramsTest, NoClientAppendedDuringTheUpgradeIsLost) {
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove(tree / "stop");
    std::filesystem::remove(tree / "Kopiraj.log");
    write_client_table(old_clients(2000), false);
    ChildProcess appender(
        testing_support::child_command("append_clients_until_told", {table, "3001", tree / "stop"}));
    std::vector<long long> expected;
    for (int n = 1; n <= 2000; ++n) expected.push_back(n);
    ASSERT_EQ(appender.read_line(), "appended 3001");
    expected.push_back(3001);
    run_tool();
    tree.write("stop", "");
    for (std::string line = appender.read_line(); !line.empty(); line = appender.read_line())
      expected.push_back(std::stoll(line.substr(9)));
    ASSERT_EQ(appender.wait(), 0);
    EXPECT_EQ(numbers_in_table(), expected);
    // Converted; or stopped because the table changed, or because the program had it open
    // when the rebuild table was to replace it.
    const std::string log = rt::cp1250_to_utf8(tree.read("Kopiraj.log"));
    const bool converted = log.find("Instalirana je nova verzija baze") != std::string::npos;
    const bool stopped =
        log.find(changed_meanwhile) != std::string::npos ||
        log.find("Ne mogu iskopirati DATA\\KLIJENTI1.DBF u DATA\\KLIJENTI.DBF") != std::string::npos;
    EXPECT_TRUE(converted != stopped) << log;
    EXPECT_EQ(fields_of_table(), converted ? 9 : 8);
  }
}

// Tables of other layouts than the nine fields and the older eight.
struct OtherLayout {
  const char* name;
  std::vector<std::vector<std::string>> fields;  // name, type, length
  bool used_as_it_is;                            // otherwise reported and left alone
};

void PrintTo(const OtherLayout& layout, std::ostream* out) { *out << layout.name; }

std::vector<std::vector<std::string>> nine_fields() {
  return {{"BROJ", "N", "4"},     {"DATUM", "D", "8"},  {"NAZIV", "C", "35"},
          {"ADRESA", "C", "35"},  {"ZIRO", "C", "35"},  {"NAZIV1", "C", "35"},
          {"TELEFON", "C", "35"}, {"GRUPA", "C", "20"}, {"BRISATI", "L", "1"}};
}

std::vector<std::vector<std::string>> with(std::vector<std::vector<std::string>> fields,
                                           std::vector<std::vector<std::string>> more) {
  fields.insert(fields.end(), more.begin(), more.end());
  return fields;
}

std::vector<std::vector<std::string>> without(std::vector<std::vector<std::string>> fields,
                                              const std::string& name) {
  std::erase_if(fields, [&](const auto& field) { return field[0] == name; });
  return fields;
}

std::vector<std::vector<std::string>> resized(std::vector<std::vector<std::string>> fields,
                                              const std::string& name, const std::string& length) {
  for (auto& field : fields)
    if (field[0] == name) field[2] = length;
  return fields;
}

class OtherLayoutTest : public ToolTest, public testing::WithParamInterface<OtherLayout> {
 protected:
  // Two clients, every field filled.
  void write_table(const std::vector<std::vector<std::string>>& fields) {
    rt::Array layout;
    for (const auto& field : fields)
      layout.push_back(rt::Value(rt::Array{rt::Value(field[0]), rt::Value(field[1]),
                                           rt::Value(std::stoll(field[2])), rt::Value(0)}));
    tree.make_dirs("DATA");
    ASSERT_TRUE(db::DBCREATE(tree / "DATA/klijenti.dbf", rt::Value(layout)));
    db::DBSELECTAREA(9);
    ASSERT_TRUE(db::DBUSEAREA(false, {}, tree / "DATA/klijenti.dbf", std::string("WRITER"), false));
    for (int n = 1; n <= 2; ++n) {
      db::DBAPPEND();
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& type = fields[i][1];
        const rt::Value value = type == "N"   ? rt::Value(rt::Number::integer(n, 4))
                                : type == "D" ? rt::Value(rt::Date::from_ymd(2015, 3, n))
                                : type == "L" ? rt::Value(false)
                                              : rt::Value(fields[i][0] + " " + std::to_string(n));
        db::FIELDPUT(static_cast<long long>(i + 1), value);
      }
    }
    db::DBCLOSEAREA();
    db::DBSELECTAREA(1);
  }
};

TEST_P(OtherLayoutTest, IsUsedAsItIsOrReportedButNeverRewritten) {
  write_table(GetParam().fields);
  const std::string before = tree.read("DATA/klijenti.dbf");
  std::vector<std::string> shown;
  operator_script = [&](ui::memory::Operator&) { shown = grid_rows(); };
  run_tool();
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), before);
  EXPECT_FALSE(tree.exists("DATA/klijenti.bck"));
  EXPECT_FALSE(tree.exists("DATA/klijenti1.dbf"));
  if (GetParam().used_as_it_is) {
    EXPECT_EQ(shown, (std::vector<std::string>{"0|NAZIV 1|1", "0|NAZIV 2|2"}));
    EXPECT_FALSE(tree.exists("Kopiraj.log"));
    EXPECT_TRUE(box_texts().empty());
  } else {
    const std::string report = "Nepoznat raspored polja u DATA\\KLIJENTI.DBF; baza nije mijenjana.";
    EXPECT_TRUE(shown.empty()) << "the tool went on with a table it does not know";
    EXPECT_EQ(box_texts(), std::vector<std::string>{report});
    EXPECT_EQ(tree.read("Kopiraj.log"), stamped(report) + "\t\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, OtherLayoutTest,
    testing::Values(
        OtherLayout{"TheNineFieldsAndAnOib", with(nine_fields(), {{"OIB", "C", "11"}}), true},
        OtherLayout{"AnOibBeforeTheNineFields", with({{"OIB", "C", "11"}}, nine_fields()), true},
        OtherLayout{"TheOlderEightAndTwoMore",
                    with(without(nine_fields(), "BRISATI"), {{"OIB", "C", "11"}, {"EMAIL", "C", "40"}}),
                    false},
        OtherLayout{"TheOlderEightWithAShorterName",
                    resized(without(nine_fields(), "BRISATI"), "NAZIV", "30"), false},
        OtherLayout{"SevenFields", without(without(nine_fields(), "BRISATI"), "GRUPA"), false},
        OtherLayout{
            "ThreeFieldsOfOtherNames", {{"A1", "C", "10"}, {"A2", "C", "10"}, {"A3", "C", "10"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
