// The fatal error report from end to end, each error in a process of its own as in the
// tool: the error log beside the program, its entries, the detailed section with a
// table open, the "Program Error" box, the closing of the tables and the process end.
#include <gtest/gtest.h>

#include "engine/db.h"
#include "runtime/error/callstack.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "tests/support/child.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/told_boxes.h"
#include "tests/ui/ui_fixture.h"
#include "ui/error_report.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"

namespace {

using testing_support::child_command;
using testing_support::ChildProcess;
using testing_support::TempDir;

// The program file lies in the test's folder, the clock stands still unless moved,
// and the end of the process is told with the number of tables still open.
class ReportPlatform final : public os::PlatformWrapper {
 public:
  // executable_path returns this path, and the report writes ErrorLog.htm beside it and prints it
  // as the Application line, so the fixture's folder/delvoka puts the log in the test's folder.
  explicit ReportPlatform(std::string program)
      : os::PlatformWrapper(os::native_platform()), program_(program) {}
  std::string executable_path() override { return program_; }
  os::LocalDateTime local_now() override { return now; }
  [[noreturn]] void exit_process(int status) override {
    // The parent learns the status and how many tables are still open; every test expects "exit 0,
    // open areas 0", which shows the report closed the tables before ending.
    testing_support::tell_parent("exit " + std::to_string(status) + ", open areas " +
                                 std::to_string(db::open_areas().size()));
    target().exit_process(status);
    // Reached only if the wrapped exit returns, and it keeps the [[noreturn]] promise.
    std::abort();
  }
  os::LocalDateTime now{2026, 3, 5, 10, 0, 0, 0};

 private:
  std::string program_;
};

// A table of one character field and two records, as a program of the suite leaves it.
std::string two_record_table() {
  // 32 header bytes, a 32-byte field entry, the byte "\r", two 11-byte records and one closing
  // byte make 88 bytes; header length 65 = 32 + 32 + 1 and record length 11 match these pieces.
  std::string file(32, '\0');
  file[0] = 0x03;
  file[1] = 126;  // last update 2026-03-05
  file[2] = 3;
  file[3] = 5;
  file[4] = 2;            // records
  file[8] = 32 + 32 + 1;  // header length
  file[10] = 1 + 10;      // record length
  std::string field(32, '\0');
  field.replace(0, 5, "NAZIV");
  field[11] = 'C';
  field[16] = 10;
  return file + field + "\r" + " Alfa      " + " Beta      " + "\x1A";
}

// Args: program path, description, seconds from start to the error, table to open
// ("-" for none), "again" to raise a second error from inside the first box.
CHILD_ROUTINE(fatal_error) {
  ReportPlatform platform(args[0]);
  os::ScopedPlatform seam(platform);
  ui_testing::ToldBoxes boxes;
  // Boxes go to ToldBoxes, so the parent sees the Program Error box even though the process ends
  // right after it.
  ui::memory::install({.boxes = &boxes});
  rt::ERRORSYS();
  ui::start_up();
  // With a table, area 1 holds it as KLIJENTI at record 1, which the detailed section lists (Work
  // Area No 1, Alias KLIJENTI, Current Recno 1); with "-" no table is opened.
  if (args[3] != "-") {
    db::DBSELECTAREA(1);
    db::DBUSEAREA(false, "", args[3], std::nullopt, true);
  }
  ui_testing::define_main_window();
  // Moves the frozen clock by the seconds argument: "65" adds 5 seconds and 1 minute, so the log
  // reads 10:01:05 and "0 days 0 hours 1 mins 5 secs".
  platform.now.second += std::stoi(args[2]) % 60;
  platform.now.minute += std::stoi(args[2]) / 60;
  if (args.size() > 4) {
    // With "again", a DBFNTX/1022 error is raised while the Program Error box is being told; the
    // test expects one box only and a short second log entry.
    boxes.inside_box = [](const ui::BoxRequest& box) {
      if (box.title == "Program Error") rt::raise({.gencode = 38, .subcode = 1022, .subsystem = "DBFNTX"});
    };
  }
  // The two frames give the call stack the report prints innermost first: "Called from
  // (b)MAIN(34)", then "Called from MAIN(12)".
  rt::RoutineFrame main_routine("MAIN", 12, "delvoka");
  {
    rt::RoutineFrame action("(b)MAIN", 34, "delvoka");
    rt::raise({.gencode = 21,
               .subcode = 1001,
               .subsystem = "DBFNTX",
               .oscode = 2,
               .filename = "data\\klijenti.dbf",
               .description = args[1]});
  }
  // Reached only if the report returned instead of ending the process; no test expects this line,
  // and status 9 would fail the exit check in run.
  testing_support::tell_parent("the report returned");
  return 9;
}

class FatalErrorReport : public ::testing::Test {
 protected:
  void SetUp() override { folder.write("klijenti.dbf", two_record_table()); }
  // Runs one erring process; returns what it told, line by line, until it ended.
  std::vector<std::string> run(const std::string& description, const std::string& seconds = "65",
                               bool with_table = true, bool again = false) {
    std::vector<std::string> args{program(), description, seconds,
                                  with_table ? folder / "klijenti.dbf" : "-"};
    if (again) args.push_back("again");
    ChildProcess child(child_command("fatal_error", args));
    std::vector<std::string> told;
    for (std::string line = child.read_line(); !line.empty(); line = child.read_line()) told.push_back(line);
    // The status comes from exit_process(0) in the report, not from the routine's return value.
    EXPECT_EQ(child.wait(), 0) << "every fatal error ends with exit status 0";
    return told;
  }
  std::string program() { return folder / "delvoka"; }
  std::string log() { return folder.read("ErrorLog.htm"); }
  TempDir folder;
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(FatalErrorReport, FirstErrorCreatesTheLogAndShowsTheBoxThenTheTablesCloseAndTheProcessEnds) {
  const std::vector<std::string> told = run("Open error");
  const std::string line = "Error DBFNTX/1001  Open error: data\\klijenti.dbf (DOS Error 2)";
  ASSERT_EQ(told.size(), 2u);
  // ToldBoxes writes each line end of the box text as "|", so the blank line after the message
  // shows as "||".
  EXPECT_EQ(told[0], "box Program Error: " + line + "||Called from (b)MAIN(34)|Called from MAIN(12)|");
  EXPECT_EQ(told[1], "exit 0, open areas 0");

  const std::string text = log();
  EXPECT_EQ(text.find("<HTML><HEAD><TITLE>Delvoka UI Errorlog File</TITLE></HEAD><style>"), 0u);
  const std::string entry_start =
      "</H1><BR>\r\n<HR>\r\n<p class=\"updated\">Application: " + program() + "<BR>\r\n";
  EXPECT_TRUE(contains(text, entry_start)) << text;
  EXPECT_TRUE(contains(text, "<BR>\r\nDate: 03/05/26  Time: 10:01:05<BR>\r\n"));
  EXPECT_TRUE(contains(text, "<BR>\r\nTime from start: 0 days 0 hours 1 mins 5 secs<BR>\r\n"));
  EXPECT_TRUE(contains(text, "<BR>\r\n" + line + "</p><BR>\r\n"));
  EXPECT_TRUE(contains(text, "Called from (b)MAIN(34)\r\n<BR>\r\nCalled from MAIN(12)\r\n<BR>\r\n"));
  EXPECT_TRUE(
      contains(text, "<BR>\r\n" + std::string(29, '-') + " System Information " + std::string(30, '-')));
  EXPECT_TRUE(contains(text,
                       "<BR>\r\nWork Area No ......: 1<BR>\r\nAlias .............: KLIJENTI<BR>\r\n"
                       "Current Recno .....: 1<BR>\r\n"));
  EXPECT_TRUE(contains(text, "<BR>\r\nSET DELETED........: OFF<BR>\r\n"));
  EXPECT_TRUE(contains(text, "<BR>\r\nSET EOL............: 13<BR>\r\n"));
  // The SET ERRORLOG line prints the folder upper-cased through STRVALUE followed by
  // \ERRORLOG.HTM, although the file on disk is named ErrorLog.htm.
  EXPECT_TRUE(contains(text, "<BR>\r\nSET ERRORLOG.......: " + ui::STRVALUE(rt::Value(folder.path())) +
                                 "\\ERRORLOG.HTM<BR>\r\n"));
  EXPECT_TRUE(contains(text, "<BR>\r\nDescription .......: Open error<BR>\r\n"));
  EXPECT_TRUE(contains(text, "<BR>\r\nDos Error Code ....: 2<BR>\r\n"));
  const std::string end = "<HR>\r\n</BODY></HTML>";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST_F(FatalErrorReport, ASecondRunAppendsRightAfterTheEndAndEscapesMarkupThatTheBoxShowsAsItIs) {
  run("Open error");
  const std::string first = log();
  // A seconds argument of "3" makes the elapsed time read 0 mins 3 secs, and the description
  // carries markup characters.
  const std::vector<std::string> told = run("<b>bold</b> & \"quoted\"", "3");
  ASSERT_FALSE(told.empty());
  // rfind(x, 0) == 0 tests that the line starts with x; the box shows the description unescaped.
  EXPECT_EQ(told[0].rfind("box Program Error: Error DBFNTX/1001  <b>bold</b> & \"quoted\": data", 0), 0u)
      << told[0];
  const std::string text = log();
  ASSERT_GT(text.size(), first.size());
  // The first log stays byte for byte as a prefix, and the new entry starts right after its
  // </BODY></HTML>, with no second header.
  EXPECT_EQ(text.substr(0, first.size()), first);
  const std::string second = text.substr(first.size());
  EXPECT_EQ(second.rfind("<p class=\"updated\">Application: ", 0), 0u) << "directly after </BODY></HTML>";
  EXPECT_TRUE(contains(second, "Time from start: 0 days 0 hours 0 mins 3 secs<BR>"));
  EXPECT_TRUE(contains(second, "  &lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;: data\\klijenti.dbf"));
  EXPECT_TRUE(contains(second, "Description .......: &lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;<BR>"));
  EXPECT_FALSE(contains(second, "<b>"));
}

TEST_F(FatalErrorReport, AnErrorWhileTheBoxIsOpenAddsAShortEntryAndEndsAtOnce) {
  const std::vector<std::string> told = run("Open error", "65", false, true);
  ASSERT_EQ(told.size(), 2u) << "one box only";
  EXPECT_EQ(told[0].rfind("box Program Error: ", 0), 0u);
  EXPECT_EQ(told[1], "exit 0, open areas 0");
  const std::string text = log();
  // The short entry follows straight on the first entry's </BODY></HTML>.
  const auto second = text.find("</BODY></HTML><p class=\"updated\">");
  ASSERT_NE(second, std::string::npos);
  EXPECT_TRUE(contains(text.substr(second), "Error DBFNTX/1022  Lock required</p><BR>"));
  // Only the first error writes the System Information section.
  EXPECT_FALSE(contains(text.substr(second), "System Information")) << "the detailed section comes once";
  EXPECT_EQ(text.substr(text.size() - 14), "</BODY></HTML>");
}

TEST_F(FatalErrorReport, ALogThatCannotBeCreatedIsReportedBeforeTheErrorBox) {
  TempDir elsewhere;
  const std::string missing_folder = elsewhere / "gone";
  // Run directly rather than through run(), so each line is checked in order; the program path
  // lies in a folder that does not exist, and no table is opened.
  ChildProcess child(child_command("fatal_error", {missing_folder + "/delvoka", "Open error", "1", "-"}));
  // The log cannot be opened, so an Error box naming its path, with a backslash before
  // ErrorLog.htm, comes before the Program Error box.
  EXPECT_EQ(child.read_line(), "box Error: Can`t open errorlog file " + missing_folder + "\\ErrorLog.htm");
  EXPECT_EQ(child.read_line().rfind("box Program Error: Error DBFNTX/1001", 0), 0u);
  EXPECT_EQ(child.read_line(), "exit 0, open areas 0");
  EXPECT_EQ(child.wait(), 0);
  EXPECT_FALSE(elsewhere.exists("gone"));
}

}  // namespace
