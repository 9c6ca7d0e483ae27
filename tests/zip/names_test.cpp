// Entry names split into components with every generic hazard found, and DOS times as
// the headers hold them.
#include "runtime/zip/names.h"

#include <gtest/gtest.h>

#include "runtime/zip/dos_time.h"

namespace {

// One row of the name table: the raw bytes, the archive's UTF-8 flag for them, and the components,
// folder flag and hazard bits check_name must give back.
struct NameRow {
  std::string raw;
  bool utf8;
  std::vector<std::string> components;
  bool folder;
  unsigned hazards;
};

class NameCheckTest : public ::testing::TestWithParam<NameRow> {};

TEST_P(NameCheckTest, SplitsAndFindsHazards) {
  const NameRow& row = GetParam();
  // check_name splits on '/' only. A trailing slash marks a folder and drops one empty last
  // component. Leading slashes mark the name absolute and are not kept as components.
  const zip::NameCheck check = zip::check_name(row.raw, row.utf8);
  EXPECT_EQ(check.components, row.components);
  EXPECT_EQ(check.folder, row.folder);
  // On a mismatch the bits found are printed by name, so the message shows which flags differ.
  EXPECT_EQ(check.hazards, row.hazards) << zip::hazard_names(check.hazards);
}

using S = std::vector<std::string>;

// A name that is not UTF-8 is flagged whether or not the UTF-8 flag is set, including overlong,
// surrogate, beyond U+10FFFF and truncated sequences. "c:x" counts as a drive with no slash. "..x"
// and "..." carry no hazard, since only whole "." and ".." components do. A backslash is not a
// separator, so "..\x" is one component flagged only for the backslash.
INSTANTIATE_TEST_SUITE_P(
    Names, NameCheckTest,
    ::testing::Values(
        NameRow{"FIN/KL_001/a.dbf", true, S{"FIN", "KL_001", "a.dbf"}, false, 0},
        NameRow{"FIN/KL_001/", true, S{"FIN", "KL_001"}, true, 0},
        NameRow{"FIN/Računi čćžšđ/Izvješće.DBF", true, S{"FIN", "Računi čćžšđ", "Izvješće.DBF"}, false, 0},
        NameRow{"FIN/Ra\xe8un", false, S{"FIN", "Ra\xe8un"}, false, zip::hazard_not_utf8},  // code page 437
        NameRow{"FIN/Ra\xe8un", true, S{"FIN", "Ra\xe8un"}, false, zip::hazard_not_utf8},
        NameRow{"a\xc0\xaf"
                "b",
                true,
                S{"a\xc0\xaf"
                  "b"},
                false, zip::hazard_not_utf8},                                             // overlong "/"
        NameRow{"a\xed\xa0\x80", true, S{"a\xed\xa0\x80"}, false, zip::hazard_not_utf8},  // surrogate
        NameRow{"a\xf4\x90\x80\x80", true, S{"a\xf4\x90\x80\x80"}, false,
                zip::hazard_not_utf8},                                            // > U+10FFFF
        NameRow{"a\xe2\x82", true, S{"a\xe2\x82"}, false, zip::hazard_not_utf8},  // cut short
        NameRow{"", true, S{}, false, zip::hazard_empty},
        NameRow{"/", true, S{}, false, zip::hazard_absolute | zip::hazard_empty},
        NameRow{"/etc/passwd", true, S{"etc", "passwd"}, false, zip::hazard_absolute},
        NameRow{"//server/share/x", true, S{"server", "share", "x"}, false, zip::hazard_absolute},
        NameRow{"C:/x", true, S{"C:", "x"}, false, zip::hazard_drive},
        NameRow{"c:x", true, S{"c:x"}, false, zip::hazard_drive},
        NameRow{"../x", true, S{"..", "x"}, false, zip::hazard_dot_dot},
        NameRow{"FIN/KL_001/../../x", true, S{"FIN", "KL_001", "..", "..", "x"}, false, zip::hazard_dot_dot},
        NameRow{"FIN/..", true, S{"FIN", ".."}, false, zip::hazard_dot_dot},
        NameRow{"./x", true, S{".", "x"}, false, zip::hazard_dot},
        NameRow{"..x/...", true, S{"..x", "..."}, false, 0},
        NameRow{"a//b", true, S{"a", "", "b"}, false, zip::hazard_empty_component},
        NameRow{"a//", true, S{"a", ""}, true, zip::hazard_empty_component},
        NameRow{"..\\x", true, S{"..\\x"}, false, zip::hazard_backslash},
        NameRow{"a\tb\x7f", true, S{"a\tb\x7f"}, false, zip::hazard_control},
        NameRow{std::string("a\0b", 3), true, S{std::string("a\0b", 3)}, false, zip::hazard_nul}));

TEST(HazardNamesTest, NamesEachBit) {
  // Names of the set bits are joined with a comma and a space; the expected string fixes the order
  // these three come out in.
  EXPECT_EQ(zip::hazard_names(zip::hazard_absolute | zip::hazard_dot_dot | zip::hazard_not_utf8),
            "absolute, \"..\", not UTF-8");
  // No bits give an empty string, not a placeholder.
  EXPECT_EQ(zip::hazard_names(0), "");
}

// One time row: the local time given, the DOS date and time fields it must pack to, and the local
// time those fields unpack to.
struct TimeRow {
  os::LocalDateTime local;
  std::uint16_t date, time;
  os::LocalDateTime back;  // what the fields give back
};

class DosTimeTest : public ::testing::TestWithParam<TimeRow> {};

TEST_P(DosTimeTest, HoldsWhatItCanAndGivesItBack) {
  const TimeRow& row = GetParam();
  // Packing puts years since 1980 from bit 9 of the date, the month from bit 5 and the day below.
  // The time holds the hour from bit 11, the minute from bit 5 and the seconds halved. For
  // 2021-03-04 05:06:08 that is year 41 and a seconds field of 4.
  const zip::DosTime dos = zip::to_dos(row.local);
  EXPECT_EQ(dos.date, row.date);
  EXPECT_EQ(dos.time, row.time);
  const auto back = zip::from_dos(dos);
  // from_dos gives nothing for fields naming no real time; every packed row here must unpack.
  ASSERT_TRUE(back);
  EXPECT_EQ(
      std::tie(back->year, back->month, back->day, back->hour, back->minute, back->second),
      std::tie(row.back.year, row.back.month, row.back.day, row.back.hour, row.back.minute, row.back.second));
}

// A time in 1970 and a default-built time both pack to 1980-01-01 00:00:00, the earliest the
// fields hold. 2108 packs to 2107-12-31 23:59:58, the latest, with year field 127. 59 seconds
// become field 29 and come back as 58.
INSTANTIATE_TEST_SUITE_P(Times, DosTimeTest,
                         ::testing::Values(TimeRow{{2021, 3, 4, 5, 6, 8},
                                                   (41 << 9) | (3 << 5) | 4,
                                                   (5 << 11) | (6 << 5) | 4,
                                                   {2021, 3, 4, 5, 6, 8}},
                                           TimeRow{{2022, 12, 31, 23, 59, 59},
                                                   (42 << 9) | (12 << 5) | 31,
                                                   (23 << 11) | (59 << 5) | 29,
                                                   {2022, 12, 31, 23, 59, 58}},  // odd seconds round down
                                           TimeRow{
                                               {1970, 1, 1, 1, 0, 0}, (1 << 5) | 1, 0, {1980, 1, 1, 0, 0, 0}},
                                           TimeRow{{2108, 1, 1, 0, 0, 0},
                                                   (127 << 9) | (12 << 5) | 31,
                                                   (23 << 11) | (59 << 5) | 29,
                                                   {2107, 12, 31, 23, 59, 58}},
                                           TimeRow{{}, (1 << 5) | 1, 0, {1980, 1, 1, 0, 0, 0}}));

TEST(DosTimeTest, FieldsNamingNoRealTimeGiveNone) {
  // Each pair gives the time first, then the date, as the leap-year check below shows. The cases
  // are all zeros (month and day 0), month 13, 30 February 2020, hour 24, minute 60, and a seconds
  // field of 30, which is 60 seconds.
  for (const zip::DosTime dos :
       {zip::DosTime{0, 0}, zip::DosTime{0, (40 << 9) | (13 << 5) | 1},
        zip::DosTime{0, (40 << 9) | (2 << 5) | 30}, zip::DosTime{24 << 11, (40 << 9) | 33},
        zip::DosTime{(10 << 11) | (60 << 5), (40 << 9) | 33}, zip::DosTime{30, (40 << 9) | 33}})
    EXPECT_FALSE(zip::from_dos(dos)) << dos.date << " " << dos.time;
  // 29 February is accepted in 2020, so refusing the 30th above is not a refusal of February's
  // end.
  EXPECT_TRUE(zip::from_dos(zip::DosTime{0, (40 << 9) | (2 << 5) | 29}));  // 2020 is a leap year
}

}  // namespace
