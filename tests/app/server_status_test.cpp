// A file server runs that holds the client table, but its status report cannot be read:
// what the tool goes on with and what it refuses. (tests/samba does the same beside a
// real smbd; there the pack's own open is refused anyway while smbd holds the table.)
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/text/codepage.h"
#include "tests/app/tool_fixture.h"

namespace {

using app_testing::ClientInTable;
using app_testing::ToolTest;

// The status tool fails (31) for the opens of the given sharing, or for every open.
class StatusUnread final : public os::PlatformWrapper {
 public:
  StatusUnread(os::Platform& target, bool shared_opens_too)
      : os::PlatformWrapper(target), shared_opens_too_(shared_opens_too) {}
  os::Result<bool> held_by_file_server_client(const std::string&, os::Access, os::Share share) override {
    if (share == os::Share::exclusive || shared_opens_too_) return os::Result<bool>::failure(31);
    return false;
  }

 private:
  bool shared_opens_too_;
};

const std::string unknown =
    "Ne mogu pitati Sambu koji SMB klijenti drže bazu otvorenom (smbstatus, greška 31)";

class ServerStatusUnreadTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    make_module_folders();
    write_client_table({{1, "Prvi"}, {2, "Drugi", true}});
    tree.write("DATA/MORV/KL_002/spis.txt", "2");
    boxes.queue_answer(true);
  }
  std::string log() const { return rt::cp1250_to_utf8(tree.read("Delvoka.log")); }
  static bool says(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

TEST_F(ServerStatusUnreadTest, ThePurgeRunDoesNotStart) {
  StatusUnread unread(seams, true);
  os::ScopedPlatform installed(unread);
  const std::vector<std::string> rows = run_one_purge();
  const std::string refusal = unknown + ", pa ne smijem brisati ni pakirati.";
  EXPECT_EQ(rows, (std::vector<std::string>{"0|Prvi|1", "1|Drugi|2"})) << "listing goes on";
  EXPECT_EQ(box_texts(), std::vector<std::string>{refusal});
  EXPECT_NE(log().find(refusal), std::string::npos) << log();
  EXPECT_EQ(tree.read("DATA/MORV/KL_002/spis.txt"), "2");
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {2, "Drugi", true}}));
}

// The shared opens go on unchecked, and the activity log says so once per run of the
// tool: a second run in the same process says it again.
TEST_F(ServerStatusUnreadTest, EachRunOfTheToolSaysOnceThatSharingGoesUnchecked) {
  StatusUnread unread(seams, true);
  os::ScopedPlatform installed(unread);
  const std::string told = unknown + "; njihov način dijeljenja se ne provjerava.";
  std::vector<std::size_t> told_after_run;
  for (int run = 0; run < 2; ++run) {
    run_tool();
    const std::string text = log();
    std::size_t count = 0;
    for (std::size_t at = text.find(told); at != std::string::npos; at = text.find(told, at + 1)) ++count;
    told_after_run.push_back(count);
  }
  EXPECT_EQ(told_after_run, (std::vector<std::size_t>{1, 2})) << log();
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {2, "Drugi", true}}));
}

// The answer went missing between the run's start and its pack.
TEST_F(ServerStatusUnreadTest, ThePackIsRefusedAndSaysWhy) {
  StatusUnread unread(seams, false);
  os::ScopedPlatform installed(unread);
  run_one_purge();
  const std::string refusal = unknown + ", pa bazu ne otvaram isključivo (pakiranje, nadogradnja).";
  EXPECT_FALSE(tree.exists("DATA/MORV/KL_002"));
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {2, "Drugi", true, true}}));
  EXPECT_TRUE(says(box_texts(), refusal));
  EXPECT_TRUE(says(box_texts(), "Ne mogu otvoriti bazu klijenti.dbf za pakiranje."));
  EXPECT_NE(log().find(refusal), std::string::npos) << log();
}

}  // namespace
