// The texts the fatal error report is made of: the error message line, the elapsed
// time, the detailed section's text form, and the HTML log's lines.
#include <gtest/gtest.h>

#include "runtime/files/fileio.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_fixture.h"
#include "ui/error_report.h"

namespace {

// With no description the gencode's text is used (21 Open error, 1 Argument error, 38 Lock
// required); a filename wins over the operation after the colon; the third case, without oscode,
// gets no " (DOS Error n)" suffix; severity 1 reads Warning.
TEST(ErrorMessage, ComposesSubsystemCodeDescriptionAndWhatFailed) {
  const struct {
    rt::ErrorFields fields;
    const char* line;
  } cases[] = {
      {{.gencode = 21,
        .subcode = 1001,
        .subsystem = "DBFNTX",
        .oscode = 2,
        .filename = "data\\klijenti.dbf",
        .description = "Open error"},
       "Error DBFNTX/1001  Open error: data\\klijenti.dbf (DOS Error 2)"},
      {{.gencode = 1, .subcode = 1003, .subsystem = "DBCMD", .operation = "DBGOTO"},
       "Error DBCMD/1003  Argument error: DBGOTO"},
      {{.gencode = 21, .subcode = 1001, .subsystem = "DBFNTX", .filename = "a.dbf", .operation = "DBUSEAREA"},
       "Error DBFNTX/1001  Open error: a.dbf"},
      {{.gencode = 38, .subcode = 1022, .subsystem = "DBFNTX"}, "Error DBFNTX/1022  Lock required"},
      {{.gencode = 0,
        .subcode = 0,
        .subsystem = "UI",
        .description = "Window: W is not defined.",
        .severity = 1},
       "Warning UI/0  Window: W is not defined."},
  };
  for (const auto& example : cases) EXPECT_EQ(ui::ERRORMESSAGE(rt::make_error(example.fields)), example.line);
  rt::ERROR_ empty = rt::ERRORNEW();
  // A fresh ERRORNEW record prints as a warning with an empty subsystem and code 0.
  EXPECT_EQ(ui::ERRORMESSAGE(empty), "Warning /0  ") << "the two blanks stay without a description";
}

TEST(ErrorMessage, ElapsedTimeInDaysHoursMinutesAndSeconds) {
  // 65 seconds is 1 minute and 5 seconds; the last case is 172800 + 10800 + 3540 + 59 = 187199
  // seconds.
  EXPECT_EQ(ui::elapsed_time_text(65), "0 days 0 hours 1 mins 5 secs");
  EXPECT_EQ(ui::elapsed_time_text(0), "0 days 0 hours 0 mins 0 secs");
  EXPECT_EQ(ui::elapsed_time_text(2 * 86400 + 3 * 3600 + 59 * 60 + 59), "2 days 3 hours 59 mins 59 secs");
}

TEST(StrValue, UpperCasedTextForms) {
  EXPECT_EQ(ui::STRVALUE(rt::Value(ui_testing::cp("c:\\šđčćž\\data"))), ui_testing::cp("C:\\ŠĐČĆŽ\\DATA"));
  // Real 2.5 with 2 decimals prints as "2.50", with no leading blanks despite width 6.
  EXPECT_EQ(ui::STRVALUE(rt::Value(rt::Number::real(2.5, 6, 2))), "2.50");
  EXPECT_EQ(ui::STRVALUE(rt::Value(1024)), "1024");
  EXPECT_EQ(ui::STRVALUE(rt::Value(true)), ".T.");
  // The second argument switches a logical from the .T. form to ON/OFF.
  EXPECT_EQ(ui::STRVALUE(rt::Value(false), true), "OFF");
  EXPECT_EQ(ui::STRVALUE(rt::Value(true), true), "ON");
  EXPECT_EQ(ui::STRVALUE(rt::Value(rt::Date::from_ymd(2015, 3, 5))), "03/05/15");
  // Nil and arrays have no text form and give an empty string.
  EXPECT_EQ(ui::STRVALUE(rt::Value()), "");
  EXPECT_EQ(ui::STRVALUE(rt::Value(rt::Array{1})), "");
}

TEST(HtmlLog, EscapesWhatCouldBecomeMarkup) {
  // Both quote kinds, angle brackets and ampersands are escaped; Windows-1250 letters pass through
  // unchanged.
  EXPECT_EQ(ui::html_escape("<b>\"A\" & 'B'</b>"), "&lt;b&gt;&quot;A&quot; &amp; &#39;B&#39;&lt;/b&gt;");
  EXPECT_EQ(ui::html_escape(ui_testing::cp("Šibenik")), ui_testing::cp("Šibenik"));
}

TEST(HtmlLog, LinesEndWithBreakAndLineEndAndKeepTheirOwnLineEnd) {
  testing_support::TempDir folder;
  const int handle = ui::HTML_INI(folder / "log.htm", "T Errorlog File");
  ASSERT_GT(handle, 0);
  // Trailing blanks are dropped before "<BR>\r\n" is added.
  ui::HTML_LINETEXT(handle, "text with blanks   ");
  // A line that already ends in \r\n keeps it and still gets "<BR>\r\n"; an empty line gives
  // "<BR>\r\n" alone.
  ui::HTML_LINETEXT(handle, "Called from MAIN(12)\r\n");
  ui::HTML_LINETEXT(handle, "");
  // Handles 0 and -1 write nothing, so the expected tail holds no such text.
  ui::HTML_LINETEXT(0, "never written");
  ui::HTML_LINETEXT(-1, "never written");
  ui::HTML_LINE(handle);
  ui::HTML_END(handle);
  const std::string log = folder.read("log.htm");
  const std::string entry =
      "text with blanks<BR>\r\nCalled from MAIN(12)\r\n<BR>\r\n<BR>\r\n<HR>\r\n</BODY></HTML>";
  ASSERT_GE(log.size(), entry.size());
  EXPECT_EQ(log.substr(log.size() - entry.size()), entry);
  EXPECT_EQ(log.find("<HTML><HEAD><TITLE>T Errorlog File</TITLE></HEAD><style> body{"), 0u);
  EXPECT_NE(log.find("</style><BODY>\r\n<H1 Align=Center>T Errorlog File<br>"), std::string::npos);
  // FCLOSE on the handle fails because HTML_END already closed it.
  EXPECT_FALSE(rt::FCLOSE(handle)) << "HTML_END closed the file";
}

}  // namespace
