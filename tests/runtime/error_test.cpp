// The error record, the launch rules, and DEFERROR's four absorbed cases.
#include <gtest/gtest.h>

#include "runtime/error/callstack.h"
#include "runtime/error/errorsys.h"
#include "runtime/error/unrecoverable.h"
#include "tests/support/seams.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProcessEnded;
using testing_support::SeamPlatform;
using testing_support::TempDir;

// Carries the general code of the record that reached fatal reporting, so a test can catch the
// exact point where the runtime would have ended and check which error got there.
struct FatalReported {
  long long gencode;
};

// Members are built in declaration order, so the seam platform exists before `use` installs it and
// is destroyed only after `use` has gone; each test starts from a fresh temporary tree.
class ErrorSystemTest : public ::testing::Test {
 protected:
  TempDir tree;
  SeamPlatform seams;
  os::ScopedPlatform use{seams};

  void SetUp() override {
    // Set before ERRORSYS runs, since the log is pointed beside the program; the 9003 test expects
    // the log's first line to name exactly this path.
    seams.executable = tree.path() + "/delvoka";
    rt::ERRORSYS();
    // Fatal reporting throws instead of reporting, so DEFERROR's refused cases show up as a
    // catchable FatalReported carrying the record's general code.
    rt::set_fatal_report([](rt::ERROR_& error) { throw FatalReported{error.GENCODE()}; });
    // Cleared so that each case sees only the network flag its own call set; the fatal rows check
    // that the flag stays false.
    rt::set_network_error(false);
  }
  void TearDown() override {
    // Both hooks are reset so that a handler installed by one test cannot answer errors raised in
    // the next.
    rt::set_fatal_report(nullptr);
    rt::ERRORBLOCK(nullptr);
  }

  // Expects the process to end with a status; returns the internal-failure log.
  std::string expect_end(int status, const std::function<void()>& action) {
    // An action that returns normally is recorded as a failure, but the log is read and returned
    // either way.
    try {
      action();
      ADD_FAILURE() << "the process did not end";
    } catch (const ProcessEnded& ended) {
      EXPECT_EQ(ended.status, status);
    }
    return tree.read("error.log");
  }
};

// The description is derived from the general code when none is given: setting 0 yields "Unknown
// error" and setting 41 yields "Lock Failure".
TEST_F(ErrorSystemTest, ANewRecordIsEmpty) {
  rt::ERROR_ error = rt::ERRORNEW();
  EXPECT_EQ(error.DESCRIPTION(), "");
  EXPECT_EQ(error.GENCODE(), 0);
  EXPECT_FALSE(error.CANRETRY());
  EXPECT_TRUE(error.ARGS().is_nil());
  error.GENCODE(rt::Value(0));
  EXPECT_EQ(error.DESCRIPTION(), "Unknown error");
  error.GENCODE(rt::Value(41));
  EXPECT_EQ(error.DESCRIPTION(), "Lock Failure");
}

// An assignment of the wrong kind is dropped for a logical or a text field, but for a numeric
// field it goes through the error block.
TEST_F(ErrorSystemTest, AssignmentsOfTheWrongKind) {
  rt::ERROR_ error = rt::ERRORNEW();
  error.CANRETRY(rt::Value(true));
  // The assignment returns the value it was given, even though the stored flag stays true.
  EXPECT_EQ(error.CANRETRY(rt::Value("yes")), rt::Value("yes"));
  EXPECT_TRUE(error.CANRETRY());
  error.FILENAME(rt::Value("a.dbf"));
  // A number given to the text field leaves "a.dbf" in place.
  error.FILENAME(rt::Value(3));
  EXPECT_EQ(error.FILENAME(), "a.dbf");
  // A non-number for a number raises a substitutable argument error.
  rt::ERRORBLOCK([](rt::ERROR_& argument) {
    EXPECT_EQ(argument.GENCODE(), 1);
    EXPECT_TRUE(argument.CANSUBSTITUTE());
    return rt::Value(77);
  });
  // The string "32" is not turned into a number: the block is called with general code 1, and its
  // answer 77 is what OSCODE then holds.
  error.OSCODE(rt::Value("32"));
  EXPECT_EQ(error.OSCODE(), 77);
}

// One row of DEFERROR's decision table: the general code, the rt::can flags the record allows, the
// OS code, and the expected answer.
struct DecisionCase {
  long long gencode;
  unsigned flags;
  long long oscode;
  const char* answer;  // "0", "retry", "default+neterr", or "fatal"
};

class DeferrorTest : public ErrorSystemTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(DeferrorTest, AbsorbsExactlyItsFourCases) {
  const DecisionCase& c = GetParam();
  // Only the general code, the OS code and the flags differ from row to row; every other field of
  // the record is held fixed.
  rt::ERROR_ error = rt::make_error({c.gencode, 1001, "DBFNTX", c.oscode, "", "", "", c.flags});
  const std::string expected = c.answer;
  if (expected == "fatal") {
    // A refused case must reach fatal reporting without setting the network flag.
    EXPECT_THROW(rt::DEFERROR(error), FatalReported);
    EXPECT_FALSE(rt::network_error());
    return;
  }
  rt::Value answer = rt::DEFERROR(error);
  if (expected == "0") {
    EXPECT_EQ(answer, rt::Value(0));
  }
  if (expected == "retry") {
    EXPECT_EQ(answer, rt::Value(true));
  }
  if (expected == "default+neterr") {
    EXPECT_EQ(answer, rt::Value(false));
    EXPECT_TRUE(rt::network_error());
  }
}

// The four absorbed cases are: 5 with substitute answers 0; 41 with retry answers true; 21 with
// fall_back and OS code 32 answers false and sets the network flag; 40 with fall_back does the
// same. Each paired row that lacks the flag or the OS code is fatal, for example 21 with OS code
// 2, or 21 with retry but without fall_back. Codes 38 and 33 are always fatal.
INSTANTIATE_TEST_SUITE_P(
    Rules, DeferrorTest,
    ::testing::Values(DecisionCase{5, rt::can::substitute, 0, "0"}, DecisionCase{5, 0, 0, "fatal"},
                      DecisionCase{41, rt::can::retry, 0, "retry"}, DecisionCase{41, 0, 0, "fatal"},
                      DecisionCase{21, rt::can::fall_back | rt::can::retry, 32, "default+neterr"},
                      DecisionCase{21, rt::can::fall_back | rt::can::retry, 2, "fatal"},
                      DecisionCase{21, rt::can::retry, 32, "fatal"},
                      DecisionCase{40, rt::can::fall_back, 0, "default+neterr"},
                      DecisionCase{40, 0, 0, "fatal"}, DecisionCase{38, 0, 0, "fatal"},
                      DecisionCase{33, rt::can::fall_back, 0, "fatal"}));

// launch carries DEFERROR's answer for 21/32 out as a fall_back outcome. It counts one try, sets
// the network flag, remembers OS code 32 as the last launched, and leaves the handler depth back
// at 0.
TEST_F(ErrorSystemTest, TheLaunchActsOnTheAnswer) {
  rt::ERROR_ open = rt::make_error(
      {21, 1001, "DBFNTX", 32, "data\\klijenti.dbf", "", "", rt::can::retry | rt::can::fall_back});
  EXPECT_EQ(rt::launch(open), rt::Outcome::fall_back);
  EXPECT_EQ(open.TRIES(), 1);
  EXPECT_TRUE(rt::network_error());
  EXPECT_EQ(rt::last_launched_oscode(), 32);
  EXPECT_EQ(rt::handler_depth(), 0);

  rt::ERROR_ zero = rt::make_error({5, 1340, "BASE", 0, "", "%", "", rt::can::substitute});
  // The substitute path returns the handler's value itself, here 0 for general code 5.
  EXPECT_EQ(rt::launch_substitute(zero), rt::Value(0));
}

TEST_F(ErrorSystemTest, AnAnswerTheRecordDoesNotAllowIsUnrecoverable) {
  // The block answers true (retry), but the raised record carries no can flags, so the answer is
  // not allowed.
  rt::ERRORBLOCK([](rt::ERROR_&) { return rt::Value(true); });
  // The process ends with status 1, and the log records 9001.
  std::string log = expect_end(1, [] { rt::raise({38, 1022, "DBFNTX"}); });
  EXPECT_NE(log.find("Unrecoverable error 9001: Error recovery failure\n"), std::string::npos);
}

TEST_F(ErrorSystemTest, WithoutAHandlerTheLaunchIsUnrecoverable) {
  // With no block installed, a raise has nothing to launch and ends with 9002.
  rt::ERRORBLOCK(nullptr);
  std::string log = expect_end(1, [] { rt::raise({38, 1022, "DBFNTX"}); });
  EXPECT_NE(log.find("Unrecoverable error 9002: No ERRORBLOCK() for error\n"), std::string::npos);
}

// The window toolkit is installed after ERRORSYS pointed the log beside the program.
TEST_F(ErrorSystemTest, TheLogsInfoLineNamesTheVersionAndTheToolkitInstalledLater) {
  // Set after SetUp's ERRORSYS; the expected info line still names the kit, so the name is read
  // when the log is written.
  rt::set_toolkit_name("Test kit");
  rt::ERRORBLOCK(nullptr);
  const std::string log = expect_end(1, [] { rt::raise({38, 1022, "DBFNTX"}); });
  // Restored before the checks so the name cannot leak into later tests, even when a check fails.
  rt::set_toolkit_name("");
  EXPECT_NE(log.find(std::string("\nInfo: Delvoka UI ") + DELVOKA_PROJECT_VERSION + " (Test kit)\n"),
            std::string::npos)
      << log;
}

TEST_F(ErrorSystemTest, TheNinthNestedLaunchEndsWith9003AndALogEntry) {
  int calls = 0;
  // Each handler call raises the same error again, so every launch nests one level deeper than the
  // one before.
  rt::ERRORBLOCK([&calls](rt::ERROR_&) {
    ++calls;
    rt::raise({33, 1020, "DBFNTX", 0, "", "", "", rt::can::fall_back});
    return rt::Value(false);
  });
  std::string log;
  {
    // These frames, together with PROMJENI's inside the action, make up the call stack the log
    // prints: innermost first, then MAIN.
    ROUTINE("MAIN", "delvoka");
    ROUTINE_LINE();
    log = expect_end(1, [] {
      ROUTINE("PROMJENI", "delvoka");
      rt::raise({33, 1020, "DBFNTX", 0, "", "", "", rt::can::fall_back});
    });
  }
  // Eight handler calls are made; the ninth nested launch ends the process with 9003 instead of
  // calling the handler.
  EXPECT_EQ(calls, 8);
  // Even after the process has ended, the depth counter is back to zero.
  EXPECT_EQ(rt::handler_depth(), 0);
  // rfind from position 0 matches only at the start, so this checks that the log begins with this
  // header line.
  EXPECT_EQ(log.rfind("Application Internal Error - " + tree.path() + "/delvoka\n", 0), 0u) << log;
  EXPECT_NE(log.find("\nTerminated at: "), std::string::npos);
  EXPECT_NE(log.find(std::string("\nInfo: ") + rt::toolkit_version_text() + "\n"), std::string::npos);
  const std::string tail =
      "Unrecoverable error 9003: Too many recursive error handler calls\n"
      "Called from PROMJENI(";
  EXPECT_NE(log.find(tail), std::string::npos) << log;
  EXPECT_NE(log.find(") in delvoka\nCalled from MAIN("), std::string::npos) << log;
  // The entry is closed by a separator line of 72 dashes.
  EXPECT_NE(log.find("\n" + std::string(72, '-') + "\n"), std::string::npos);
}

}  // namespace
