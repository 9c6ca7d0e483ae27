// The purge run where the activity log cannot take its lines, as only a POSIX tree can
// arrange it: a link planted in the log's place, permission bits, a file size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>

#include "tests/app/purge_fixture.h"

using app_testing::PurgeTest;

namespace {

// A limit on the size of the files this process writes, as a full disk sets one: a
// write that crosses it stores only the bytes below it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

struct UnwritableLog {
  const char* name;
  void (*plant)(const testing_support::TempDir& tree);
  bool disk_full = false;  // the log can grow by a few bytes only
};

void PrintTo(const UnwritableLog& log, std::ostream* out) { *out << log.name; }

class UnwritableLogTest : public PurgeTest, public ::testing::WithParamInterface<UnwritableLog> {};

TEST_P(UnwritableLogTest, NothingIsRemovedWithoutATrail) {
  write_client_table({{1, "Prvi", true}, {2, "Drugi"}});
  tree.write("DATA/TUMBRELA/KL_001/knjiga.txt", "client 1");
  tree.write("DATA/BELTIX/KL_000/predlozak.txt", "template");
  GetParam().plant(tree);
  const std::string table = tree.read("DATA/klijenti.dbf");
  boxes.queue_answer(true);  // would start the run, were the question asked
  operator_script = [this](ui::memory::Operator& window) {
    std::optional<FileSizeLimit> limit;
    if (GetParam().disk_full) limit.emplace(tree.read("Delvoka.log").size() + 10);
    window.click("Btn1");
    limit.reset();
    rows_after = grid_rows();
  };
  run_tool();
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{"Ne mogu pisati u dnevnik Delvoka.log. Brisanje nije pokrenuto."});
  EXPECT_EQ(boxes.pending_answers(), 1u) << "the purge's question was not asked";
  EXPECT_EQ(tree.read("DATA/TUMBRELA/KL_001/knjiga.txt"), "client 1");
  EXPECT_EQ(tree.read("DATA/BELTIX/KL_000/predlozak.txt"), "template");
  EXPECT_EQ(tree.read("DATA/klijenti.dbf"), table);
  EXPECT_EQ(rows_after, (std::vector<std::string>{"1|Prvi|1", "0|Drugi|2"}));
}

INSTANTIATE_TEST_SUITE_P(Causes, UnwritableLogTest,
                         ::testing::Values(UnwritableLog{"ALinkPlantedInItsPlace",
                                                         [](const testing_support::TempDir& tree) {
                                                           tree.write("elsewhere/notes.txt", "notes\n");
                                                           ASSERT_EQ(
                                                               symlink((tree / "elsewhere/notes.txt").c_str(),
                                                                       (tree / "Delvoka.log").c_str()),
                                                               0);
                                                         }},
                                           UnwritableLog{"NoRightToWriteIt",
                                                         [](const testing_support::TempDir& tree) {
                                                           tree.write("Delvoka.log", "older lines\r\n");
                                                           chmod((tree / "Delvoka.log").c_str(), 0444);
                                                         }},
                                           UnwritableLog{"AFolderInItsPlace",
                                                         [](const testing_support::TempDir& tree) {
                                                           tree.make_dirs("Delvoka.log");
                                                         }},
                                           UnwritableLog{"AFullDisk",
                                                         [](const testing_support::TempDir& tree) {
                                                           tree.write("Delvoka.log",
                                                                      std::string(4000, 'x') + "\r\n");
                                                         },
                                                         true}),
                         [](const ::testing::TestParamInfo<UnwritableLog>& info) { return info.param.name; });

}  // namespace
