/*
 * Checks the settings' start values and how text turns them on or off, then the runtime code page:
 * a language code picks the page, and the code comes from the first non-empty variable among
 * LC_ALL, LC_MESSAGES and LANG, or else from the platform's user_language. SystemLanguage stands
 * in for the platform so the system's answer can be set per test. Several tests leave global state
 * behind (settings, environment, the runtime page), so each restores what it changed before it
 * ends. The last tests cover the Windows-1250 conversions, caret notation for control bytes and
 * the text sent to a terminal.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/os/os.h"
#include "runtime/text/codepage.h"
#include "runtime/values/settings.h"
#include "tests/support/host.h"
#include "tests/support/settings_reset.h"

namespace {

// The system's language as a platform tells it.
class SystemLanguage final : public os::PlatformWrapper {
 public:
  // user_language returns language exactly as given; the test that ends with cp437 passes an empty
  // one.
  SystemLanguage(os::Platform& target, std::string language)
      : os::PlatformWrapper(target), language_(std::move(language)) {}
  std::string user_language() override { return language_; }

 private:
  std::string language_;
};

// Not a RoutinesTest, so it resets settings itself at both ends. SET with a value returns the
// previous one: switching deleted on returns false. "ON" and "Off" are read without regard to
// case, and "maybe" does not switch the setting off.
TEST(SettingsTest, StartValuesAndLogicalTexts) {
  rt::reset_settings();
  EXPECT_EQ(rt::SET(rt::set_id::date_format).text(), "mm/dd/yy");
  EXPECT_FALSE(rt::setting_on(rt::set_id::deleted));
  EXPECT_TRUE(rt::setting_on(rt::set_id::exclusive));
  EXPECT_TRUE(rt::setting_on(rt::set_id::hardcommit));
  EXPECT_EQ(rt::setting_number(rt::set_id::dbflockscheme), 0);
  EXPECT_EQ(rt::SET(rt::set_id::deleted, rt::Value("ON")), rt::Value(false));
  EXPECT_TRUE(rt::setting_on(rt::set_id::deleted));
  rt::SET(rt::set_id::deleted, rt::Value("maybe"));
  EXPECT_TRUE(rt::setting_on(rt::set_id::deleted));
  rt::SET(rt::set_id::deleted, rt::Value("Off"));
  EXPECT_FALSE(rt::setting_on(rt::set_id::deleted));
  rt::reset_settings();
}

// switches tells whether codepage_for_language returns a page at all; page is compared only when
// it does.
struct LanguageCase {
  const char* code;
  bool switches;
  rt::CodePage page;
};

class LanguageCodeTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageCodeTest, ChoosesTheCodePage) {
  auto page = rt::codepage_for_language(GetParam().code);
  ASSERT_EQ(page.has_value(), GetParam().switches);
  if (page) {
    EXPECT_EQ(*page, GetParam().page);
  }
}

// The language part decides, so "hr" alone matches "hr-HR". For Serbian the script subtag decides,
// Latn giving cp1250 and Cyrl cp1251. An empty code gives cp437, and en-US gives no page, which
// leaves the current one in force.
INSTANTIATE_TEST_SUITE_P(Table, LanguageCodeTest,
                         ::testing::Values(LanguageCase{"", true, rt::CodePage::cp437},
                                           LanguageCase{"hr-HR", true, rt::CodePage::cp1250},
                                           LanguageCase{"hr", true, rt::CodePage::cp1250},
                                           LanguageCase{"bs-Latn-BA", true, rt::CodePage::cp1250},
                                           LanguageCase{"sr-Latn-RS", true, rt::CodePage::cp1250},
                                           LanguageCase{"sr-Cyrl-RS", true, rt::CodePage::cp1251},
                                           LanguageCase{"cs-CZ", true, rt::CodePage::cp1250},
                                           LanguageCase{"sl-SI", true, rt::CodePage::cp1250},
                                           LanguageCase{"de-AT", true, rt::CodePage::cp1252},
                                           LanguageCase{"pt-BR", true, rt::CodePage::cp850},
                                           LanguageCase{"ru-RU", true, rt::CodePage::cp1251},
                                           LanguageCase{"tr-TR", true, rt::CodePage::cp1254},
                                           LanguageCase{"el-GR", true, rt::CodePage::cp1253},
                                           LanguageCase{"en-US", false, rt::CodePage::cp437}));

// LC_ALL is set but empty, so it is skipped and LC_MESSAGES wins over LANG. "sl_SI.UTF-8" becomes
// "sl-SI": the underscore turns into a hyphen and the encoding suffix is dropped. Because en_GB
// maps to no page, the earlier cp1250 stays.
TEST(CodePageTest, LanguageCodeComesFromTheFirstSetVariable) {
  testing_support::set_environment("LC_ALL", "");
  testing_support::set_environment("LC_MESSAGES", "sl_SI.UTF-8");
  testing_support::set_environment("LANG", "de_DE.UTF-8");
  EXPECT_EQ(rt::user_language_code(), "sl-SI");
  rt::choose_runtime_codepage();
  EXPECT_EQ(rt::runtime_codepage(), rt::CodePage::cp1250);
  testing_support::set_environment("LC_MESSAGES", "en_GB.UTF-8");
  rt::choose_runtime_codepage();
  EXPECT_EQ(rt::runtime_codepage(), rt::CodePage::cp1250);  // an unlisted code changes nothing
  testing_support::clear_environment("LC_MESSAGES");
  testing_support::clear_environment("LANG");
  testing_support::clear_environment("LC_ALL");
  SystemLanguage none{os::native_platform(), ""};
  os::ScopedPlatform in_force(none);
  rt::choose_runtime_codepage();
  EXPECT_EQ(rt::runtime_codepage(), rt::CodePage::cp437);
}

// Windows keeps the user's language outside the environment: with none of the three
// variables set, the system's word decides ("hr-HR" on a Croatian Windows); a variable
// that is set still comes first.
TEST(CodePageTest, WithoutTheVariablesTheSystemsLanguageDecides) {
  // All three variables are cleared so that only the platform's language is left to decide.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) testing_support::clear_environment(variable);
  SystemLanguage croatian{os::native_platform(), "hr-HR"};
  os::ScopedPlatform in_force(croatian);
  // Starts from cp437 so that the switch to cp1250 is visible; the page is set back to cp437 at
  // the end for the tests that follow.
  rt::set_runtime_codepage(rt::CodePage::cp437);
  EXPECT_EQ(rt::user_language_code(), "hr-HR");
  rt::choose_runtime_codepage();
  EXPECT_EQ(rt::runtime_codepage(), rt::CodePage::cp1250);
  // A set variable outranks the system's language.
  testing_support::set_environment("LANG", "de_DE.UTF-8");
  EXPECT_EQ(rt::user_language_code(), "de-DE");
  testing_support::clear_environment("LANG");
  rt::set_runtime_codepage(rt::CodePage::cp437);
}

// All 256 byte values survive cp1250 to UTF-8 and back, including bytes that have no letter in the
// page. A character outside the page becomes "?".
TEST(CodePageTest, EveryWindows1250ByteSurvivesTheRoundTrip) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(rt::utf8_to_cp1250(rt::cp1250_to_utf8(all)), all);
  EXPECT_EQ(rt::utf8_to_cp1250("čćđšžČĆĐŠŽ"), "\xE8\xE6\xF0\x9A\x9E\xC8\xC6\xD0\x8A\x8E");
  EXPECT_EQ(rt::cp1250_to_utf8("\x81\x98"), "\xC2\x81\xC2\x98");
  EXPECT_EQ(rt::utf8_to_cp1250("日"), "?");
}

// line_ends mode rewrites only CR and LF. all mode also rewrites the other bytes below space and
// DEL as caret pairs, while bytes above DEL are left alone.
TEST(CodePageTest, CaretNotationShowsControlBytes) {
  const struct {
    const char* text;
    const char* line_ends;
    const char* all;
  } cases[] = {
      {"Ana\r\nIvo", "Ana^M^JIvo", "Ana^M^JIvo"},
      {"\x1B[2J\x07\x7F", "\x1B[2J\x07\x7F", "^[[2J^G^?"},
      {"Tab\tK", "Tab\tK", "Tab^IK"},
      {"\x01\x1F ~", "\x01\x1F ~", "^A^_ ~"},
      {"\xC8\x9A\xE6 \x81", "\xC8\x9A\xE6 \x81", "\xC8\x9A\xE6 \x81"},  // letters stay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::caret_notation(c.text, rt::Controls::line_ends), c.line_ends) << c.text;
    EXPECT_EQ(rt::caret_notation(c.text, rt::Controls::all), c.all) << c.text;
  }
  // The explicit length keeps the embedded NUL, which shows as ^@.
  EXPECT_EQ(rt::caret_notation(std::string("A\0B", 3), rt::Controls::all), "A^@B");
}

// CRLF and a lone CR both become LF and tabs stay. Every other control byte, DEL included, becomes
// "?", so escape sequences cannot reach the terminal; the remaining bytes are converted from
// cp1250 to UTF-8.
TEST(CodePageTest, TerminalTextCannotCarryControlSequences) {
  EXPECT_EQ(rt::cp1250_to_terminal("Ana\r\nIvo\rMarko\tK"), "Ana\nIvo\nMarko\tK");
  EXPECT_EQ(rt::cp1250_to_terminal("\x1B[2J\x07\x7F\x81\x9B"
                                   "31m"),
            "?[2J???\xE2\x80\xBA"
            "31m");
  EXPECT_EQ(rt::cp1250_to_terminal("\xC8"
                                   "a\x9A"
                                   "i\xE6"),
            "Čašić");
}

}  // namespace
