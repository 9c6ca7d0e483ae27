// What the layer reads from a Samba server's status report: a strict reading of its
// JSON, the Windows rule for two opens' share modes, and the opens of one file.
#include <gtest/gtest.h>

#include "runtime/os/posix/json.h"
#include "runtime/os/posix/samba_share_modes.h"

namespace {

using os::Access;
using os::Share;
namespace json = os::posix::json;
namespace smb = os::posix::smb;

struct JsonCase {
  const char* name;
  const char* text;
  bool accepted;
};

class JsonTest : public ::testing::TestWithParam<JsonCase> {};

// The verdict is whether parse gave a value at all, and the text is printed when a row fails.
TEST_P(JsonTest, AcceptsOnlyOneWellFormedValue) {
  EXPECT_EQ(json::parse(GetParam().text).has_value(), GetParam().accepted) << GetParam().text;
}

// The two accepted rows cover every literal kind, an exponent, a negative fraction, each JSON
// escape letter and a surrogate pair; each refused row breaks one rule: trailing commas, a leading
// zero, a fraction with no digits, a raw tab in a string, an unpaired surrogate half, an unknown
// escape, a second value, non-JSON quoting, a cut-off text, and no text at all.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonTest,
    ::testing::Values(JsonCase{"Object", R"( {"a": [1, -2.5e3, true, false, null], "b": {}} )", true},
                      JsonCase{"Escapes", R"(["\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"])", true},
                      JsonCase{"TrailingComma", R"({"a": 1,})", false},
                      JsonCase{"TrailingCommaInArray", "[1,]", false}, JsonCase{"LeadingZero", "[01]", false},
                      JsonCase{"BareDecimalPoint", "[1.]", false},
                      JsonCase{"ControlByteInString", "[\"a\tb\"]", false},
                      JsonCase{"LoneSecondHalfOfASurrogate", R"(["\udc00"])", false},
                      JsonCase{"FirstHalfWithoutSecond", R"(["\ud83d"])", false},
                      JsonCase{"UnknownEscape", R"(["\x41"])", false},
                      JsonCase{"SomethingAfterTheValue", R"({"a": 1} {"b": 2})", false},
                      JsonCase{"UnquotedKey", "{a: 1}", false}, JsonCase{"SingleQuotes", "['a']", false},
                      JsonCase{"CutShort", R"({"a": [1, 2)", false}, JsonCase{"Empty", "", false}),

    [](const auto& info) { return std::string(info.param.name); });

// A report nested without end is refused before it can exhaust the stack.
TEST(JsonValueTest, DeepNestingIsRefused) {
  // Ten levels must still parse, so the nesting limit lies somewhere between ten and one hundred
  // thousand; the second line proves the deep text is refused with a result rather than a crash.
  EXPECT_TRUE(json::parse(std::string(10, '[') + std::string(10, ']')).has_value());
  EXPECT_FALSE(json::parse(std::string(100000, '[') + std::string(100000, ']')).has_value());
}

TEST(JsonValueTest, StringsAndWholeNumbersComeOutExactly) {
  // "big" is the largest unsigned 64-bit value and "over" is one past it, so the pair marks the
  // exact top of whole_number's range.
  const auto value = json::parse(R"({"name": "\u0160ibenik \ud83d\ude00", "big": 18446744073709551615,
                                     "over": 18446744073709551616, "negative": -1, "fraction": 1.5})");
  ASSERT_TRUE(value.has_value());
  // Escapes, including a surrogate pair, come out as their UTF-8 bytes in text.
  EXPECT_EQ(value->member("name")->text, "\xC5\xA0ibenik \xF0\x9F\x98\x80");
  EXPECT_EQ(value->member("big")->whole_number(), 18446744073709551615ull);
  // whole_number gives an empty optional, not a wrapped or rounded value, when the number
  // overflows 64 bits, is negative or has a fraction.
  EXPECT_FALSE(value->member("over")->whole_number().has_value());
  EXPECT_FALSE(value->member("negative")->whole_number().has_value());
  EXPECT_FALSE(value->member("fraction")->whole_number().has_value());
  // member answers a missing key with nullptr rather than an error.
  EXPECT_EQ(value->member("missing"), nullptr);
}

// their_access and their_share are raw masks for the existing open, as the report gives them;
// access and share describe the tool's own open in the layer's terms.
struct SharingCase {
  const char* name;
  std::uint32_t their_access;
  std::uint32_t their_share;
  Access access;
  Share share;
  bool conflict;
};

class SambaShareModeTest : public ::testing::TestWithParam<SharingCase> {};

TEST_P(SambaShareModeTest, FollowsTheWindowsRule) {
  const SharingCase& c = GetParam();
  // The existing open's masks go first and the tool's open second; the rows depend on that order.
  EXPECT_EQ(os::posix::share_modes_conflict(c.their_access, c.their_share, c.access, c.share), c.conflict);
}

// The read-write access mask and the read-write share mask that most rows are built from.
constexpr std::uint32_t rw = smb::read_data | smb::write_data;
constexpr std::uint32_t share_rw = smb::share_read | smb::share_write;

// Read each row as two checks: the tool's access against their share, and their access against the
// tool's share. An exclusive tool open shares nothing, so any data access of theirs refuses it,
// appending counts as writing, and delete access refuses even a shared open; the last row's mask
// takes no part even with nothing shared on either side.
INSTANTIATE_TEST_SUITE_P(
    Opens, SambaShareModeTest,
    ::testing::Values(
        SharingCase{"NoSharingRefusesASharedOpen", rw, 0, Access::read_write, Share::shared, true},
        SharingCase{"NoSharingRefusesEvenReading", smb::read_data, 0, Access::read, Share::shared, true},
        SharingCase{"ReadSharingRefusesWriting", smb::read_data, smb::share_read, Access::read_write,
                    Share::shared, true},
        SharingCase{"ReadSharingLetsReadingIn", smb::read_data, smb::share_read, Access::read, Share::shared,
                    false},
        SharingCase{"FullSharingLetsASharedOpenIn", rw, share_rw, Access::read_write, Share::shared, false},
        SharingCase{"AnyDataAccessRefusesAnExclusiveOpen", smb::read_data, share_rw | 0x4, Access::read_write,
                    Share::exclusive, true},
        SharingCase{"AppendingCountsAsWriting", smb::append_data, share_rw, Access::read, Share::exclusive,
                    true},
        SharingCase{"DeleteAccessIsNeverShared", smb::delete_access, share_rw | 0x4, Access::read_write,
                    Share::shared, true},
        SharingCase{"AnOpenForAttributesOnlyTakesNoPart", 0x80 | 0x100000, 0, Access::read_write,
                    Share::exclusive, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What smbstatus -L --json of Samba 4.17 writes for one SMB open, trimmed to the members
// the layer reads and a few around them.
std::string report(const char* sharemode, const char* access_mask) {
  // sharemode and access_mask are spliced in unchecked as the text of their hex members, so a test
  // can hand the parser malformed hex; the fileid members are what an open is matched against.
  return std::string(R"({"timestamp": "2026-12-16T23:56:17.972743+0000", "version": "4.17.12-Debian",
    "smb_conf": "/tmp/sx/smb.conf", "open_files": {"/srv/data/DATA/klijenti.dbf": {
    "service_path": "/srv/data", "filename": "DATA/klijenti.dbf",
    "fileid": {"devid": 65024, "inode": 10952939, "extid": 0}, "num_pending_deletes": 0,
    "opens": {"25538/2": {"server_id": {"pid": "25538", "task_id": "0", "vnn": "4294967295",
    "unique_id": "7239977908043878348"}, "uid": 65534, "share_file_id": "2",
    "sharemode": {"hex": ")") +
         sharemode + R"(", "READ": false, "WRITE": false, "DELETE": false, "text": ""},
    "access_mask": {"hex": ")" +
         access_mask + R"(", "READ_DATA": true, "WRITE_DATA": true, "text": "RW"},
    "caching": {"READ": false, "WRITE": false, "HANDLE": false, "hex": "0x00000000", "text": ""},
    "oplock": {}, "lease": {}, "opened_at": "2026-12-16T23:56:14.258516+00:00"}}}}})";
}

// Matches the devid and inode in report's fileid, so the report's one open is an open of this
// file; changing either side breaks the match.
const os::FileId table{65024, 10952939};

TEST(SambaReportTest, NamesARefusingOpenOfTheSameFileOnly) {
  // Their open shares nothing, so even a shared read-write open of the same file is refused and
  // the answer is true.
  auto refused = os::posix::report_names_refusing_open(report("0x00000000", "0x00000003"), table,
                                                       Access::read_write, Share::shared);
  ASSERT_TRUE(refused.ok());
  EXPECT_TRUE(refused.value());
  // Only the inode differs, by one; the same report then names no open of this file, and the
  // answer is false rather than an error.
  auto other_file = os::posix::report_names_refusing_open(
      report("0x00000000", "0x00000003"), os::FileId{65024, 10952940}, Access::read_write, Share::shared);
  ASSERT_TRUE(other_file.ok());
  EXPECT_FALSE(other_file.value());
  // With sharemode changed from all zeros to 0x00000003, the same open no longer refuses the
  // tool's shared read-write open.
  auto sharing = os::posix::report_names_refusing_open(report("0x00000003", "0x00000003"), table,
                                                       Access::read_write, Share::shared);
  ASSERT_TRUE(sharing.ok());
  EXPECT_FALSE(sharing.value());
}

TEST(SambaReportTest, ARefusalNeedsAnAnswerItUnderstandsWhole) {
  // Anything the parser cannot read whole gives invalid_data rather than false, so a caller never
  // takes an unreadable report to mean that no open refuses.
  const os::WinCode unreadable = os::code::invalid_data;
  // In order: a non-hex digit, a mask without its 0x prefix, a report cut after 200 bytes, an
  // array where the object belongs, and open_files as an array instead of an object.
  for (const std::string& text : {report("0x0000000G", "0x00000003"), report("0x00000000", "3"),
                                  report("0x00000000", "0x00000003").substr(0, 200), std::string("[]"),
                                  std::string(R"({"open_files": []})")}) {
    EXPECT_EQ(os::posix::report_names_refusing_open(text, table, Access::read, Share::shared).code(),
              unreadable)
        << text;
  }
  // An empty open_files object, by contrast, is a full answer: nothing is open, so even an
  // exclusive open is not refused.
  auto nothing_open = os::posix::report_names_refusing_open(
      R"({"version": "4.17.12-Debian", "open_files": {}})", table, Access::read_write, Share::exclusive);
  ASSERT_TRUE(nothing_open.ok());
  EXPECT_FALSE(nothing_open.value());
}

// What smbstatus -L of Samba 4.17 writes, around the given lines of opens.
std::string text_report(const std::vector<std::string>& opens) {
  // Builds the plain-text frame: a blank line, the heading, a column header, a rule of 98 dashes,
  // one line for each open, then a closing blank line; the reports that must be refused below each
  // break this frame or one of its lines.
  std::string text =
      "\nLocked files:\n"
      "Pid          User(ID)   DenyMode   Access      R/W        Oplock           SharePath   Name   Time\n" +
      std::string(98, '-') + "\n";
  for (const std::string& open : opens) text += open + "\n";
  return text + "\n";
}

std::string open_line(const char* deny_mode, const char* access, const std::string& share_path,
                      const std::string& name, const char* time = "Thu Dec 17 09:22:09 2026") {
  // Columns are joined by fixed runs of blanks, and callers pad the shorter deny modes to the
  // width of DENY_WRITE; the share path and name are separated by three blanks and may hold blanks
  // themselves.
  return std::string("15594        65534      ") + deny_mode + " " + access + "         RDWR       NONE" +
         "             " + share_path + "   " + name + "   " + time;
}

// The table in a share whose path, like the names in it, holds blanks.
const std::string share_path = "/srv/moji podaci";
// The parser hands the predicate the share path and name joined by a slash, and the predicate
// alone decides which lines are the table.
bool is_the_table(const std::string& path) { return path == share_path + "/DATA/klijenti.dbf"; }

// Every row asks for read-write access, so only the tool's share mode and the listed opens vary.
struct TextReportCase {
  const char* name;
  std::vector<std::string> opens;
  Share share;  // of the tool's open, for reading and writing
  bool refused;
};

class SambaTextReportTest : public ::testing::TestWithParam<TextReportCase> {};

TEST_P(SambaTextReportTest, NamesTheOpensOfTheFileThatRefuseTheToolsOpen) {
  const TextReportCase& c = GetParam();
  auto refused = os::posix::text_report_names_refusing_open(text_report(c.opens), is_the_table,
                                                            Access::read_write, c.share);
  ASSERT_TRUE(refused.ok());
  EXPECT_EQ(refused.value(), c.refused);
}

const std::string table_name = "DATA/klijenti.dbf";

// OpensOfOtherFilesTakeNoPart tries each near miss in turn: another name, the table's name under
// another share, and a name that only begins with the table's. The unrelated-open row shows that
// lines are judged one by one, with a differently spaced time still parsing, and the DENY_DOS row
// expects a legacy mode to share nothing.
INSTANTIATE_TEST_SUITE_P(
    Opens, SambaTextReportTest,
    ::testing::Values(TextReportCase{"DenyWriteRefusesASharedOpen",
                                     {open_line("DENY_WRITE", "0x3", share_path, table_name)},
                                     Share::shared,
                                     true},
                      TextReportCase{"NoSharingRefusesASharedOpen",
                                     {open_line("DENY_ALL  ", "0x1", share_path, table_name)},
                                     Share::shared,
                                     true},
                      TextReportCase{"FullSharingLetsASharedOpenIn",
                                     {open_line("DENY_NONE ", "0x3", share_path, table_name)},
                                     Share::shared,
                                     false},
                      TextReportCase{"FullSharingStillRefusesAnExclusiveOpen",
                                     {open_line("DENY_NONE ", "0x3", share_path, table_name)},
                                     Share::exclusive,
                                     true},
                      TextReportCase{"AnOpenForAttributesOnlyTakesNoPart",
                                     {open_line("DENY_ALL  ", "0x100080", share_path, table_name)},
                                     Share::exclusive,
                                     false},
                      TextReportCase{"OpensOfOtherFilesTakeNoPart",
                                     {open_line("DENY_ALL  ", "0x1f01ff", share_path, "DATA/novi klijent"),
                                      open_line("DENY_ALL  ", "0x3", "/srv/drugi", table_name),
                                      open_line("DENY_ALL  ", "0x3", share_path, "DATA/klijenti.dbf.bak")},
                                     Share::shared,
                                     false},
                      TextReportCase{"AnUnrelatedOpenBesideTheHolderChangesNothing",
                                     {open_line("DENY_NONE ", "0x1f01ff", share_path, "DATA/MORV/KL_005"),
                                      open_line("DENY_WRITE", "0x3", share_path, table_name,
                                                "Mon Dec  7 19:02:03 2026")},
                                     Share::shared,
                                     true},
                      TextReportCase{"ALegacyDenyModeSharesNothing",
                                     {open_line("DENY_DOS  ", "0x1", share_path, table_name)},
                                     Share::shared,
                                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// The one-line "No locked files" form is a valid report with no opens, so even an exclusive open
// is not refused.
TEST(SambaTextReportTest, NoLockedFilesIsAnAnswer) {
  auto refused = os::posix::text_report_names_refusing_open("\nNo locked files\n\n", is_the_table,
                                                            Access::read_write, Share::exclusive);
  ASSERT_TRUE(refused.ok());
  EXPECT_FALSE(refused.value());
}

// Names may hold three blanks in a row: every place they could divide the share's path
// from the name is tried, so the table is found whichever it is.
TEST(SambaTextReportTest, BlanksInPathsDoNotHideTheFile) {
  // Share path and name each hold three blanks, the same run that divides the columns, so the line
  // splits in several ways and only the predicate can tell which split is the table.
  const std::string odd_share = "/srv/a   b";
  const auto is_odd_table = [&](const std::string& path) { return path == odd_share + "/DATA/x   y.dbf"; };
  auto refused = os::posix::text_report_names_refusing_open(
      text_report({open_line("DENY_ALL  ", "0x3", odd_share, "DATA/x   y.dbf")}), is_odd_table,
      Access::read_write, Share::shared);
  ASSERT_TRUE(refused.ok());
  EXPECT_TRUE(refused.value());
}

TEST(SambaTextReportTest, ARefusalNeedsAnAnswerItUnderstandsWhole) {
  // Each report below breaks one part of an otherwise good report, and every one must give
  // invalid_data rather than a yes or a no.
  const std::string good = open_line("DENY_NONE ", "0x3", share_path, table_name);
  // In order: no text, a heading with no table, a line the server could not describe, an unknown
  // deny mode, a mask without its prefix, a relative share path, a time that is no date, a line
  // cut short, a trailing section that is not taken, extra text after "No locked files", and a
  // changed heading.
  const std::string reports[] = {
      "",
      "\nLocked files:\n",
      text_report({"unknown-please report ! e->share_access = 0x8, e->private_options = 0x0"}),
      text_report({open_line("DENY_SOME ", "0x3", share_path, table_name)}),
      text_report({open_line("DENY_NONE ", "3", share_path, table_name)}),
      text_report({open_line("DENY_NONE ", "0x3", "srv/relative", table_name)}),
      text_report({open_line("DENY_NONE ", "0x3", share_path, table_name, "yesterday")}),
      text_report({good.substr(0, good.size() - 30)}),
      text_report({good}) + "Byte range locks:\n",
      "\nNo locked files\nbut something\n",
      text_report({good}).replace(1, 6, "Opened"),
  };
  for (const std::string& report : reports) {
    EXPECT_EQ(
        os::posix::text_report_names_refusing_open(report, is_the_table, Access::read, Share::shared).code(),
        os::code::invalid_data)
        << report;
  }
}

}  // namespace
