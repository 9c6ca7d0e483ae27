// The plan before the question and the rule it serves: a client that cannot go whole
// loses nothing, and the question says beforehand what goes and what stays.
#include "app/purge_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "app/main_window.h"
#include "runtime/text/codepage.h"
#include "tests/app/purge_fixture.h"
#include "tests/support/child.h"
#include "tests/support/host.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using app_testing::ChangingBoxes;
using app_testing::ClientInTable;
using app_testing::PurgeTest;
using testing_support::ChildProcess;
using testing_support::TempDir;

// One thing in client 4's folders, or in its record, that would stop its purge; client
// 4 is marked between clients 1 and 7.
struct BlockedClient {
  const char* name;
  // Lays it out; returns a second process to keep alive through the run, if one.
  std::unique_ptr<ChildProcess> (*plant)(const TempDir& tree);
  const char* entry;                    // below the program folder, as the log spells it; "" for none
  const char* reason;                   // the log's words, in UTF-8
  bool renumbered_in_question = false;  // another program gives client 4 number 99
};

void PrintTo(const BlockedClient& blocked, std::ostream* out) { *out << blocked.name; }

class BlockedClientTest : public PurgeTest, public ::testing::WithParamInterface<BlockedClient> {
 protected:
  void SetUp() override {
    PurgeTest::SetUp();
    write_client_table({{1, "Prvi", true}, {4, "Četvrti", true}, {7, "Sedmi", true}, {9, "Deveti"}});
    for (const char* module : delvoka::module_folders) {
      for (const char* client : {"KL_001", "KL_004", "KL_007"})
        tree.write(std::string("DATA/") + module + "/" + client + "/SUB1/spis.txt", client);
    }
  }
  bool all_folders_of(const char* client) const {
    for (const char* module : delvoka::module_folders) {
      if (tree.read(std::string("DATA/") + module + "/" + client + "/SUB1/spis.txt") != client) return false;
    }
    return true;
  }
  bool no_folder_of(const char* client) const {
    for (const char* module : delvoka::module_folders) {
      if (tree.exists(std::string("DATA/") + module + "/" + client)) return false;
    }
    return true;
  }
};

// Client 4 keeps all thirteen folders, its record and its mark; the log says which entry
// stopped it and why; clients 1 and 7 go.
TEST_P(BlockedClientTest, KeepsEverythingAndTheOthersGo) {
  const BlockedClient& blocked = GetParam();
  std::unique_ptr<ChildProcess> holder = blocked.plant(tree);
  ChangingBoxes changing(boxes, [this, &blocked] {
    if (blocked.renumbered_in_question) change_client(2, "1", "99");
  });
  ui::ScopedBoxResponder use(changing);
  boxes.queue_answer(true);
  purge();
  holder.reset();

  EXPECT_TRUE(all_folders_of("KL_004"));
  EXPECT_TRUE(no_folder_of("KL_001"));
  EXPECT_TRUE(no_folder_of("KL_007"));
  const ClientInTable four{blocked.renumbered_in_question ? 99 : 4, "Četvrti", true};
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{four, {9, "Deveti"}}));
  std::string log;
  for (const std::string& line : activity_lines()) log += rt::cp1250_to_utf8(line) + "\n";
  const std::string because = std::string(blocked.entry).empty()
                                  ? std::string(blocked.reason)
                                  : "Klijent:4 Četvrti ostaje netaknut: " + tree.path() + "\\" +
                                        blocked.entry + " - " + blocked.reason;
  EXPECT_NE(log.find(because), std::string::npos) << log;
  EXPECT_NE(log.find("GRESKA! Klijent:4 Četvrti NIJE pobrisan"), std::string::npos) << log;
  EXPECT_EQ(log.find("Počinjem brisati klijenta:4"), std::string::npos) << log;
  EXPECT_NE(log.find("Klijent:1 Prvi je pobrisan"), std::string::npos) << log;
  EXPECT_NE(log.find("Klijent:7 Sedmi je pobrisan"), std::string::npos) << log;
}

const BlockedClient blocked_clients[] = {
    BlockedClient{"AReadOnlyFileInOneModule",
                  [](const TempDir& tree) {
                    testing_support::make_read_only(tree / "DATA/GANTERO/KL_004/SUB1/spis.txt");
                    return std::unique_ptr<ChildProcess>();
                  },
                  "DATA\\GANTERO\\KL_004\\SUB1\\spis.txt", "samo za čitanje"},
    BlockedClient{"AFileAnotherProgramHolds",
                  [](const TempDir& tree) {
                    auto holder = std::make_unique<ChildProcess>(std::vector<std::string>{
                        PLAIN_PROBE, "hold", tree / "DATA/MORV/KL_004/SUB1/spis.txt"});
                    EXPECT_EQ(holder->read_line(), "ready");
                    return holder;
                  },
                  "DATA\\MORV\\KL_004\\SUB1\\spis.txt", "otvorena u drugom programu"},
#ifndef _WIN32
    BlockedClient{"ACaseTwin",
                  [](const TempDir& tree) {
                    tree.write("DATA/PELUX/kl_004/drugi.txt", "twin");
                    return std::unique_ptr<ChildProcess>();
                  },
                  "DATA\\PELUX\\KL_004", "dvije mape istog imena: KL_004 i kl_004"},
    BlockedClient{"AFifo",
                  [](const TempDir& tree) {
                    EXPECT_EQ(mkfifo((tree / "DATA/BELTIX/KL_004/SUB1/cijev").c_str(), 0600), 0);
                    return std::unique_ptr<ChildProcess>();
                  },
                  "DATA\\BELTIX\\KL_004\\SUB1\\cijev", "posebna datoteka"},
#endif
    // The plan saw client 4 as it was; the run's own look at the record under its
    // lock still keeps it whole.
    BlockedClient{"TheRecordChangedBetweenPlanAndRun",
                  [](const TempDir&) { return std::unique_ptr<ChildProcess>(); }, "",
                  "Zapis 2 više nije klijent 4", true}};

INSTANTIATE_TEST_SUITE_P(Trees, BlockedClientTest, ::testing::ValuesIn(blocked_clients),
                         [](const ::testing::TestParamInfo<BlockedClient>& info) {
                           return std::string(info.param.name);
                         });

// The question says what goes and who stays, above its last line; Enter answers No.
TEST_F(PurgeTest, TheQuestionSummarisesThePlanAndDefaultsToNo) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi", true}, {3, "Treći"}});
  tree.write("DATA/TUMBRELA/KL_001/a.txt", std::string(1500, 'a'));
  tree.write("DATA/MORV/KL_001/b/c.txt", std::string(548, 'c'));
  tree.write("DATA/FIZO/KL_002/d.txt", "d");
  tree.write("DATA/TUMBRELA/KL_003/e.txt", "e");
  testing_support::make_read_only(tree / "DATA/FIZO/KL_002/d.txt");
  boxes.queue_answer(false);
  purge();
  ASSERT_FALSE(boxes.boxes().empty());
  const ui::BoxRequest& question = boxes.boxes().front();
  EXPECT_TRUE(question.default_no);
  EXPECT_EQ(rt::cp1250_to_utf8(question.text),
            "Brisanje podataka!\r\n\r\nPrije brisanja OBAVEZNO napraviti backup.\r\n\r\n"
            "Briše se klijenata: 1, mapa: 3, datoteka: 2, 2,0 KB.\r\n"
            "Ostaju netaknuti (ništa se ne briše): 1\r\n"
            "2 Drugi: " +
                tree.path() + "\\DATA\\FIZO\\KL_002\\d.txt - samo za čitanje\r\n\r\nNastaviti s brisanjem?");
  EXPECT_TRUE(tree.exists("DATA/TUMBRELA/KL_001/a.txt"));
}

}  // namespace
