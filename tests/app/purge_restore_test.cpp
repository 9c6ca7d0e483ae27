// A purge with its archives, then the restore of every archive it left, both through the
// console program: the tree comes back to its bytes, times and attributes, and the client
// table to its records (their order and the cleared delete mark aside).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/db.h"
#include "tests/app/restore_fixture.h"

namespace {

using app_testing::EntryState;
using app_testing::RestoreTest;

class PurgeRestoreTest : public RestoreTest {
 protected:
  void SetUp() override {
    RestoreTest::SetUp();
    std::filesystem::remove(tree / "Delvoka.ini");  // archives on, in ARHIVA
    write_client_table({{1, "Prvi", true}, {2, "Đurđa Šimić", true}, {3, "Treći", true}, {4, "Četvrti"}});
    tree.write("DATA/FIZO/KL_001/racun.dbf", std::string(70000, 'r'));
    tree.write("DATA/FIZO/KL_001/2019/Siječanj/stavke.dbf", "stavke");
    tree.write("DATA/MORV/KL_001/nula.txt", "");
    tree.make_dirs("DATA/MORV/KL_001/prazna");
    tree.write("DATA/GANTERO/KL_002/Đurđa.txt", "Đurđa");
    tree.write("DATA/ZORP/KL_002/a/b/c/d.txt", "dubina");
    tree.write("DATA/TUMBRELA/KL_003/t.txt", "tri");
    tree.write("DATA/FIZO/KL_004/ostaje.txt", "četiri");
  }

  // Every record's field bytes, the delete mark (the last field) as `mark` would set it:
  // as it stands while empty.
  std::vector<std::vector<std::string>> records(const char* mark = nullptr) {
    std::vector<std::vector<std::string>> all;
    db::DBSELECTAREA(9);
    EXPECT_TRUE(db::DBUSEAREA(false, {}, tree / "DATA/klijenti.dbf", std::string("CITAJ"), true, true));
    for (db::DBGOTOP(); !db::EOF_(); db::DBSKIP()) {
      std::vector<std::string> fields;
      for (long long position = 1; position <= db::FCOUNT(); ++position) fields.push_back(db::field_bytes(position));
      if (mark != nullptr) fields.back() = mark;
      all.push_back(std::move(fields));
    }
    db::DBCLOSEAREA();
    db::DBSELECTAREA(1);
    std::sort(all.begin(), all.end());
    return all;
  }

  // DATA but the table, which the records stand for.
  std::map<std::string, EntryState> folders() const {
    auto state = data_state();
    state.erase("klijenti.dbf");
    return state;
  }

  std::vector<std::string> archives() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tree / "ARHIVA"))
      names.push_back(testing_support::utf8_of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PurgeRestoreTest, EveryArchiveBringsItsClientBack) {
  const auto folders_before = folders();
  const auto records_before = records("F");  // the marks the restore clears

  run({"--purge", "--yes"});
  ASSERT_EQ(archives().size(), 3u);
  EXPECT_FALSE(tree.exists("DATA/FIZO/KL_001"));
  EXPECT_FALSE(tree.exists("DATA/ZORP/KL_002"));
  EXPECT_EQ(records().size(), 1u);

  for (const std::string& archive : archives()) restore(tree / ("ARHIVA/" + archive), 0);

  EXPECT_EQ(folders(), folders_before);
  EXPECT_EQ(records(), records_before);
}

}  // namespace
