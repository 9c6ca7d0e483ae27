// The names and the sadrzaj.txt of a client's archive: what the purge writes, the
// restore and the archive list must read back exactly, and refuse when it is anything
// else.
#include "app/archive_format.h"

#include <gtest/gtest.h>

namespace delvoka::archive_format {
namespace {

// The fixed archive time, which reappears as 20261217-203005 in file names.
const os::LocalDateTime written{2026, 12, 17, 20, 30, 5};

struct SafeName {
  const char* client;  // Windows-1250
  const char* safe;
};

class SafeNameTest : public ::testing::TestWithParam<SafeName> {};

TEST_P(SafeNameTest, KeepsOnlyWhatEveryFileSystemTakes) {
  EXPECT_EQ(safe_client_name(GetParam().client), GetParam().safe);
}

// The cases show unsafe runs collapsing to one underscore (CR LF, escape and bracket), empty
// results becoming "klijent", and long names cut to 40 characters; in the last case the cut lands
// on a space, and no trailing underscore is kept, giving 39.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeNameTest,
    ::testing::Values(SafeName{"Peti d.o.o.", "Peti_d.o.o."},
                      // Č Ć Š Ž Đ and their small letters in Windows-1250
                      SafeName{"\xC8\xC6\x8A\x8E\xD0 \xE8\xE6\x9A\x9E\xF0", "CCSZD_ccszd"},
                      SafeName{"  /\\:*?\"<>|  ", "klijent"}, SafeName{"", "klijent"},
                      SafeName{"a\r\nb\x1B[2Jc", "a_b_2Jc"},
                      SafeName{"Obrt za usluge i trgovinu Marko Markovi\xE6 vl. Marko", "Obrt_za_usluge_i_trgovinu_Marko_Markovic"},
                      SafeName{"Ime s razmakom na kraju 123456789012345 x", "Ime_s_razmakom_na_kraju_123456789012345"}));

TEST(ArchiveFileName, ComesApartIntoWhatMadeIt) {
  // The number is padded to three digits and the time written as yyyymmdd-hhmmss; the client's own
  // final dot stands before ".zip", hence the two dots.
  const std::string name = file_name(7, written, "\x8Aparta d.d.");
  EXPECT_EQ(name, "KL_007_20261217-203005_Sparta_d.d..zip");
  const auto parts = parse_file_name(name);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->number, 7);
  EXPECT_EQ(parts->written.year, 2026);
  EXPECT_EQ(parts->written.second, 5);
  EXPECT_EQ(parts->client, "Sparta_d.d.");
  // A lowercase prefix and an uppercase extension still parse.
  EXPECT_TRUE(parse_file_name("kl_999_20261217-203005_x.ZIP"));
}

TEST(ArchiveFileName, OtherNamesAreNotArchives) {
  // In order: empty client, two-digit number, month 13, hour 25, an extra extension, a letter in
  // the number, a dash after the number, and names of another form.
  for (const char* other : {"KL_007_20261217-203005_.zip", "KL_07_20261217-203005_x.zip",
                            "KL_007_20261317-203005_x.zip", "KL_007_20261217-253005_x.zip",
                            "KL_007_20261217-203005_x.zip.tmp", "KL_0a7_20261217-203005_x.zip",
                            "KL_007-20261217-203005_x.zip", "klijenti.dbf", ""}) {
    EXPECT_FALSE(parse_file_name(other)) << other;
  }
}

Contents awkward_contents() {
  Contents contents;
  contents.number = 5;
  // Non-ASCII bytes, a literal "%20" and a CR LF in the name must all come back as they were.
  contents.client_name = "Peti \xC4\x8C%20 d.o.o.\r\nKlijent: 6";  // a line end cannot add a line
  contents.written = written;
  contents.station = "RACUNOVODSTVO-1";
  contents.user = "ana\t%";
  contents.program = "delvoka 1.1";
  // The second size, 3 times 2^32, needs more than 32 bits; its name holds a tab, a line feed and
  // a literal "%25".
  contents.files = {{"FIZO/KL_005/a.dbf", 0, {2001, 1, 2, 3, 4, 5}, 0},
                    {"GANTERO/KL_005/\xC5\xA1ifre/tab\there\nand%25", 4294967296ull * 3, written, 0xdeadbeef}};
  return contents;
}

TEST(Contents, ComesBackExactly) {
  const Contents contents = awkward_contents();
  const std::string text = write_contents(contents);
  // 26 bytes of title line plus 12 of "Klijent: 5\r\n" make 38.
  EXPECT_EQ(text.substr(0, 38), "Delvoka: arhiva klijenta\r\nKlijent: 5\r\n");
  const auto parsed = parse_contents(text);
  ASSERT_TRUE(parsed.contents) << parsed.error;
  const Contents& back = *parsed.contents;
  EXPECT_EQ(back.number, 5);
  EXPECT_EQ(back.client_name, contents.client_name);
  EXPECT_EQ(back.user, contents.user);
  EXPECT_EQ(back.program, contents.program);
  ASSERT_EQ(back.files.size(), 2u);
  EXPECT_EQ(back.files[1].entry, contents.files[1].entry);
  EXPECT_EQ(back.files[1].size, contents.files[1].size);
  EXPECT_EQ(back.files[1].crc32, 0xdeadbeefu);
  EXPECT_EQ(back.files[0].modified.year, 2001);
  EXPECT_EQ(back.files[0].modified.second, 5);
}

TEST(Contents, AnEmptyClientListsNoFiles) {
  Contents contents = awkward_contents();
  contents.files.clear();
  const auto parsed = parse_contents(write_contents(contents));
  ASSERT_TRUE(parsed.contents) << parsed.error;
  EXPECT_TRUE(parsed.contents->files.empty());
}

// Each case changes the written text in one place; none may be read as a contents list.
struct Damage {
  const char* label;
  const char* from;
  const char* to;
};

class DamagedContentsTest : public ::testing::TestWithParam<Damage> {};

// ASSERT_NE makes sure each case actually finds its text, so a case cannot pass by changing
// nothing.
TEST_P(DamagedContentsTest, IsRefused) {
  std::string text = write_contents(awkward_contents());
  const auto at = text.find(GetParam().from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string_view(GetParam().from).size(), GetParam().to);
  const auto parsed = parse_contents(text);
  EXPECT_FALSE(parsed.contents);
  // The refusal must name sadrzaj.txt in its message.
  EXPECT_NE(parsed.error.find("sadrzaj.txt"), std::string::npos);
}

// The cases show the written form: the user's tab and percent sign appear as "%09%25", a name's
// "%25" as "%2525", CRCs as eight lowercase hex digits, a file line starts with its size and puts
// the name after a TAB, and every line, the last one too, ends in CR LF.
INSTANTIATE_TEST_SUITE_P(
    Lines, DamagedContentsTest,
    ::testing::Values(Damage{"Title", "arhiva klijenta", "arhiva"}, Damage{"NumberTooBig", "Klijent: 5", "Klijent: 1000"},
                      Damage{"NumberNotDigits", "Klijent: 5", "Klijent: +5"},
                      Damage{"DateImpossible", "Arhivirano: 2026-12-17", "Arhivirano: 2026-13-17"},
                      Damage{"HeaderMissing", "Korisnik: ana%09%25\r\n", ""},
                      Damage{"BadEscape", "ana%09", "ana%0G"}, Damage{"RawControl", "ana%09", "ana\t"},
                      Damage{"SizeNotNumber", "\r\n0\t", "\r\n-0\t"}, Damage{"CrcUpperCase", "deadbeef", "DEADBEEF"},
                      Damage{"CrcShort", "00000000", "0000000"}, Damage{"ExtraField", "deadbeef\t", "deadbeef\tx\t"},
                      Damage{"EmptyName", "\tFIZO/KL_005/a.dbf", "\t"}, Damage{"NoLastLineEnd", "%2525\r\n", "%2525"},
                      Damage{"LoneLineFeed", "\r\nKlijent", "\nKlijent"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace delvoka::archive_format
