// The rules every platform's folders follow, written once above the platforms: the order
// of a listing, and the one entry a spelled name finds.
#include <gtest/gtest.h>

#include "runtime/os/folded_lookup.h"
#include "runtime/os/listing_order.h"

namespace {

std::vector<std::string> listed(const std::vector<std::string>& names) {
  std::vector<os::DirEntry> entries;
  for (const std::string& name : names) entries.push_back(os::DirEntry{name});
  os::sort_as_listed(entries);
  std::vector<std::string> order;
  for (const os::DirEntry& entry : entries) order.push_back(entry.name);
  return order;
}

// As Windows orders NTFS folders: letters compared as capitals, so "_" (after "Z", before
// "a") comes after every letter; names that fold alike in their bytes' order.
TEST(ListingOrderTest, ComparesLettersAsCapitals) {
  EXPECT_EQ(listed({"a_b", "AB", "aa", "Z", "KL_005", "kla"}),
            (std::vector<std::string>{"aa", "AB", "a_b", "kla", "KL_005", "Z"}));
  EXPECT_EQ(listed({"kl_005", "Kl_005", "KL_005"}), (std::vector<std::string>{"KL_005", "Kl_005", "kl_005"}));
}

struct LookupCase {
  const char* name;
  std::vector<std::string> entries;
  const char* spelled;
  os::WinCode code;  // 0: found
  const char* found;
};

class FoldedLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FoldedLookupTest, FindsOnlyTheOneEntryOfASpelling) {
  const std::vector<std::string>& entries = GetParam().entries;
  std::size_t next = 0;
  auto found = os::find_folded(GetParam().spelled, [&]() -> std::optional<std::string_view> {
    if (next == entries.size()) return std::nullopt;
    return entries[next++];
  });
  EXPECT_EQ(found.code(), GetParam().code);
  if (found.ok()) {
    EXPECT_EQ(found.value(), GetParam().found);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FoldedLookupTest,
    ::testing::Values(LookupCase{"Exact", {"KL_006", "KL_005"}, "KL_005", 0, "KL_005"},
                      LookupCase{"OtherCase", {"kL_005"}, "KL_005", 0, "kL_005"},
                      LookupCase{"ExactWithTwin", {"KL_005", "kl_005"}, "KL_005", os::code::invalid_name, ""},
                      LookupCase{
                          "TwinBeforeExact", {"kl_005", "KL_005"}, "KL_005", os::code::invalid_name, ""},
                      LookupCase{"OnlyAsciiFolds", {"\xC4\x8D"}, "\xC4\x8C", os::code::file_not_found, ""},
                      LookupCase{"Missing", {"KL_0050", "KL_00"}, "KL_005", os::code::file_not_found, ""},
                      LookupCase{"Empty", {}, "KL_005", os::code::file_not_found, ""}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

}  // namespace
