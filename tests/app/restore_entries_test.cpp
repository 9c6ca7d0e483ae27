// Where each entry of a client's archive lands, and which names the restore refuses
// before anything is written: names Windows cannot hold, entries outside the client's
// folders, twins that only letter case tells apart.
#include "app/restore_entries.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/text/codepage.h"

namespace delvoka {
namespace {

// One case of the table below: a single path component, in UTF-8, and whether windows_can_hold
// must accept it.
struct Component {
  std::string name;  // UTF-8
  bool holds;
};

// Lets gtest print a failing case by its component name rather than by the struct's raw bytes.
void PrintTo(const Component& component, std::ostream* out) { *out << component.name; }

class WindowsNameTest : public ::testing::TestWithParam<Component> {};

TEST_P(WindowsNameTest, TellsWhatWindowsCanHold) {
  EXPECT_EQ(windows_can_hold(GetParam().name), GetParam().holds);
}

// Case names are built from the index because many components (empty, quoted, with spaces, tabs or
// '<') cannot be gtest test names. Reserved device names are refused in any letter case and even
// with an extension or a space before it ("NUL .txt"), while longer look-alikes such as CONSOLE,
// COM0 and LPT10 pass. A trailing dot or space is refused, and 255 'a' fits where 256 does not.
INSTANTIATE_TEST_SUITE_P(
    Components, WindowsNameTest,
    ::testing::Values(Component{"racun.dbf", true}, Component{"Račun Čćžšđ.txt", true},
                      Component{".skriveno", true}, Component{"CONSOLE.txt", true}, Component{"COM0", true},
                      Component{"LPT10", true}, Component{std::string(255, 'a'), true},
                      Component{std::string(127, 'a') + "ž", true}, Component{"", false},
                      Component{"con", false}, Component{"Aux.dbf", false}, Component{"NUL .txt", false},
                      Component{"com1", false}, Component{"LPT9.log", false}, Component{"a<b", false},
                      Component{"a>b", false}, Component{"a:b", false}, Component{"a\"b", false},
                      Component{"a|b", false}, Component{"a?", false}, Component{"a*", false},
                      Component{"tab\tname", false}, Component{"kraj.", false}, Component{"kraj ", false},
                      Component{std::string(256, 'a'), false}),
    [](const ::testing::TestParamInfo<Component>& info) { return "n" + std::to_string(info.index); });

// Any name ending in '/' becomes a folder whatever kind is passed, so kind only matters for plain
// names, such as the link case below.
zip::Entry entry(const std::string& name, zip::EntryKind kind = zip::EntryKind::file) {
  zip::Entry made;
  made.name = name;
  made.utf8 = true;
  made.kind = name.ends_with("/") ? zip::EntryKind::folder : kind;
  return made;
}

// Appends the two top-level files at the end, so for a three-entry input they sit at indexes 3 and
// 4, which place_entries reports as record_index and contents_index.
std::vector<zip::Entry> with_parts(std::vector<zip::Entry> entries) {
  entries.push_back(entry("klijent.dbf"));
  entries.push_back(entry("sadrzaj.txt"));
  return entries;
}

// Client number 5: module names come out upper-cased ("fizo" as "FIZO"), while the client folder
// keeps the archive's own spelling "kl_005". Modules appear in the order first met, and each entry
// keeps its components below the client folder.
TEST(PlaceEntriesTest, PutsEachEntryUnderItsModuleAsTheTreeNamesIt) {
  const EntryCheck check = place_entries(
      with_parts({entry("fizo/kl_005/"), entry("fizo/kl_005/a/b.txt"), entry("BELTIX/KL_005/c.txt")}), 5);
  // Streaming the refusal makes an unexpected refusal show its reason in the failure message.
  ASSERT_TRUE(check.plan) << check.refusal;
  ASSERT_EQ(check.plan->modules.size(), 2u);
  EXPECT_EQ(check.plan->modules[0].module, "FIZO");
  EXPECT_EQ(check.plan->modules[0].client_folder, "kl_005");
  ASSERT_EQ(check.plan->modules[0].entries.size(), 2u);
  // The client folder's own entry lies at the client folder itself, so nothing is below it.
  EXPECT_TRUE(check.plan->modules[0].entries[0].below.empty());
  EXPECT_EQ(check.plan->modules[0].entries[1].below, (std::vector<std::string>{"a", "b.txt"}));
  EXPECT_EQ(check.plan->modules[1].module, "BELTIX");
  EXPECT_EQ(check.plan->record_index, 3u);
  EXPECT_EQ(check.plan->contents_index, 4u);
}

// A refusal case: a gtest-safe case name, the archive's entries, and the expected refusal text.
struct Refused {
  const char* name;
  std::vector<zip::Entry> entries;
  const char* why;  // UTF-8
};

void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.name; }

class PlaceEntriesRefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(PlaceEntriesRefusalTest, RefusesWithTheEntry) {
  const EntryCheck check = place_entries(GetParam().entries, 5);
  EXPECT_FALSE(check.plan);
  // The refusal comes back in cp1250, so it is converted to UTF-8 before comparing with why.
  EXPECT_EQ(rt::cp1250_to_utf8(check.refusal), GetParam().why);
}

// Twins are matched regardless of letter case, Croatian letters included (Ča against ča), while an
// identical name given twice is a repeat instead. "sadrzaj.txt/" is a folder, so it is taken as a
// module folder and refused as an unknown module. KL_015 is refused for client 5, and a link
// entry's refusal ends in ": " with nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Archives, PlaceEntriesRefusalTest,
    ::testing::Values(
        Refused{"ModuleFolderAlone", with_parts({entry("FIZO/")}), "stavka izvan mapa klijenta: FIZO/"},
        Refused{"FileInPlaceOfTheClientFolder", with_parts({entry("FIZO/KL_005")}),
                "stavka izvan mapa klijenta: FIZO/KL_005"},
        Refused{"ClientFolderTwins", with_parts({entry("FIZO/KL_005/a"), entry("FIZO/kl_005/b")}),
                "dvije stavke istog imena: FIZO/KL_005; FIZO/kl_005"},
        Refused{"CroatianTwins", with_parts({entry("FIZO/KL_005/Ča"), entry("FIZO/KL_005/ča")}),
                "dvije stavke istog imena: FIZO/KL_005/Ča; FIZO/KL_005/ča"},
        Refused{"FolderGivenTwice", with_parts({entry("FIZO/KL_005/a/"), entry("FIZO/KL_005/a/")}),
                "stavka se ponavlja: FIZO/KL_005/a/"},
        Refused{"ContentsTwice", with_parts({entry("sadrzaj.txt")}), "stavka se ponavlja: sadrzaj.txt"},
        Refused{"NoRecord", {entry("sadrzaj.txt")}, "u arhivi nema klijent.dbf"},
        Refused{"NoContents", {entry("klijent.dbf")}, "u arhivi nema sadrzaj.txt"},
        Refused{"ContentsAsAFolder", with_parts({entry("sadrzaj.txt/")}), "nepoznat modul: sadrzaj.txt/"},
        Refused{"DotComponent", with_parts({entry("FIZO/KL_005/./a")}),
                "nedopušteno ime stavke: FIZO/KL_005/./a: \".\""},
        Refused{"LinkEntry", with_parts({entry("FIZO/KL_005/a", zip::EntryKind::link)}),
                "poveznica ili posebna datoteka: FIZO/KL_005/a: "},
        Refused{"Client15ForClient5", with_parts({entry("FIZO/KL_015/a")}),
                "mapa drugog klijenta: FIZO/KL_015/a"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace delvoka
