// A client folder nested deeper than Windows' classic path limit (260 characters) is
// removed like any other: every path reaches the system in its long form.
#include <gtest/gtest.h>

#include "app/delvoka.h"
#include "app/folder_removal.h"
#include "runtime/os/os.h"
#include "tests/app/app_fixture.h"

namespace {

using app_testing::DataTreeTest;

class DeepFolderTest : public DataTreeTest {};

TEST_F(DeepFolderTest, AClientFolderNestedBeyondThePathLimitIsRemoved) {
  tree.make_dirs("DATA/FIZO/KL_042");
  tree.write("DATA/FIZO/KL_043/keep.txt", "k");
  // Made through the tool's own layer: the test's file library may not reach so deep.
  std::string folder = tree.path() + "\\DATA\\FIZO\\KL_042";
  for (int level = 0; level < 40; ++level) {
    folder += "\\izvodi-iz-godine-" + std::to_string(2000 + level);
    ASSERT_EQ(os::platform().make_dir(folder), os::code::ok) << folder.size();
  }
  auto file = os::platform().open_file(folder + "\\.izvod", os::Access::read_write, os::Share::exclusive,
                                       os::Disposition::create_new);
  ASSERT_TRUE(file.ok()) << file.code();
  file.value().reset();
  ASSERT_GT(folder.size(), 900u);

  EXPECT_TRUE(delvoka::DELVOKA("FIZO", rt::Number::integer(42, 4)));
  EXPECT_FALSE(tree.exists("DATA/FIZO/KL_042"));
  EXPECT_TRUE(tree.exists("DATA/FIZO/KL_043/keep.txt"));
  EXPECT_FALSE(tree.exists("Delvoka.log"));
}

}  // namespace
