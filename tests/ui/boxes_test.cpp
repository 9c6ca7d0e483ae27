// The message boxes as the tool's routines call them, answered by a script: kinds,
// titles, texts, answers, and the wait box's polling.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "tests/support/scripted_boxes.h"
#include "tests/ui/ui_fixture.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"

namespace {

// script must be declared before in_front, since members are built in declaration order and
// in_front is built with a reference to it.
class ScriptedBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::memory::install({}); }
  ui::ScriptedBoxes script;
  ui::ScopedBoxResponder in_front{script};
};

TEST_F(ScriptedBoxTest, EachKindHasItsTitleUnlessTheCallerGivesOne) {
  const struct {
    int (*box)(const rt::Value&, const ui::BoxOptions&);
    ui::BoxKind kind;
    const char* title;
  } kinds[] = {{ui::MSGINFO, ui::BoxKind::info, "Information"},
               {ui::MSGSTOP, ui::BoxKind::stop, "Stop"},
               {ui::MSGEXCLAMATION, ui::BoxKind::exclamation, "Alert"},
               {ui::MSGBOX, ui::BoxKind::plain, ""}};
  for (const auto& kind : kinds) {
    // Each non-question box returns 1 and is shown twice: first with its default title, then with
    // the caller's "Own".
    EXPECT_EQ(kind.box(rt::Value("text"), {}), 1);
    EXPECT_EQ(kind.box(rt::Value("text"), {.title = "Own"}), 1);
  }
  // Four kinds times two calls make 8 boxes; even indexes hold the default-title calls and odd
  // ones the "Own" calls, so index 4 is MSGEXCLAMATION with "Alert" and index 5 its "Own" copy.
  ASSERT_EQ(script.boxes().size(), 8u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(script.boxes()[2 * i].kind, kinds[i].kind);
    EXPECT_EQ(script.boxes()[2 * i].title, kinds[i].title);
    EXPECT_EQ(script.boxes()[2 * i + 1].title, "Own");
    EXPECT_TRUE(script.boxes()[2 * i].system_modal);
    EXPECT_TRUE(script.boxes()[2 * i].topmost);
  }
}

TEST_F(ScriptedBoxTest, YesNoIsTrueOnlyForYes) {
  script.queue_answer(true);
  script.queue_answer(false);
  const std::string question = ui_testing::cp("Brisanje podataka!\r\n\r\nNastaviti s brisanjem?");
  EXPECT_TRUE(ui::MSGYESNO(rt::Value(question)));
  // Answers are taken in queue order, true and then false; default_no is only recorded on the
  // request and does not pick the answer.
  EXPECT_FALSE(ui::MSGYESNO(rt::Value(question), {.default_no = true}));
  ASSERT_EQ(script.boxes().size(), 2u);
  EXPECT_EQ(script.boxes()[0].kind, ui::BoxKind::yes_no);
  EXPECT_EQ(script.boxes()[0].title, "");
  EXPECT_EQ(script.boxes()[0].text, question);
  EXPECT_FALSE(script.boxes()[0].default_no);
  EXPECT_TRUE(script.boxes()[1].default_no);
  // The queue is empty now, so a third question throws instead of getting a default answer.
  EXPECT_THROW(ui::MSGYESNO(rt::Value("unexpected")), std::logic_error);
}

TEST_F(ScriptedBoxTest, MessagesOtherThanTextShowTheirTextForm) {
  ui::MSGINFO(rt::Value(rt::Array{"Ukupno: ", 3, rt::Value(true)}));
  ui::MSGINFO(rt::Value(rt::Number::real(2.5, 5, 2)));
  ui::MSGINFO(rt::Value());
  // An array shows its elements' text forms joined with no separator, so "Ukupno: ", 3 and true
  // give "Ukupno: 3.T.".
  EXPECT_EQ(script.boxes()[0].text, "Ukupno: 3.T.");
  // 2.5 with 2 decimals shows as "2.50", and an empty value as "NIL".
  EXPECT_EQ(script.boxes()[1].text, "2.50");
  EXPECT_EQ(script.boxes()[2].text, "NIL");
}

TEST_F(ScriptedBoxTest, WaitBoxPollsUntilDoneOrUntilTheButton) {
  // A zero interval keeps the test from sleeping between polls.
  script.poll_interval_ms = 0;
  int polls = 0;
  // No wait script is queued, so polling goes on until poll returns true on its third call.
  EXPECT_TRUE(ui::wait_box("Klijent je zaključan.", "Odustani", [&] { return ++polls == 3; }));
  EXPECT_EQ(polls, 3);
  script.queue_wait_cancel_after(2);
  polls = 0;
  // With a script of 2, both polls return false and the wait then ends as if the button were
  // pressed, so the third poll never happens.
  EXPECT_FALSE(ui::wait_box("Klijent je zaključan.", "Odustani", [&] { return ++polls == 3; }));
  EXPECT_EQ(polls, 2) << "no poll after the button";
  ASSERT_EQ(script.boxes().size(), 2u);
  EXPECT_EQ(script.boxes()[0].kind, ui::BoxKind::wait);
  EXPECT_EQ(script.boxes()[0].button, "Odustani");
}

TEST(StandardMessages, MessageFourRefusesASecondInstance) {
  ui::INITMESSAGES();
  EXPECT_EQ(ui::standard_message(4), "Program Already Running");
  // A number with no message gives an empty text.
  EXPECT_EQ(ui::standard_message(99), "");
}

TEST(TerminalBoxes, PrintTheBoxAndReadTheAnswer) {
  const struct {
    const char* input;
    bool default_no;
    ui::BoxAnswer answer;
  } cases[] = {{"da\n", false, ui::BoxAnswer::yes},
               {"N\n", false, ui::BoxAnswer::no},
               {"maybe\nyes\n", false, ui::BoxAnswer::yes},
               // A stray Enter is no answer, whatever the default button would be.
               {"\n\nne\n", false, ui::BoxAnswer::no},
               {"\nda\n", true, ui::BoxAnswer::yes},
               {"\n", false, ui::BoxAnswer::no},
               {"", false, ui::BoxAnswer::no}};
  // Each line is read as a possible answer: "da" and "N" answer at once, "maybe" and empty lines
  // are passed over, and the end of input counts as no.
  for (const auto& example : cases) {
    std::istringstream in(example.input);
    std::ostringstream out;
    ui::memory::TerminalBoxes terminal(in, out);
    ui::BoxRequest box{
        .kind = ui::BoxKind::yes_no, .text = ui_testing::cp("Briši?"), .default_no = example.default_no};
    EXPECT_EQ(terminal.show(box), example.answer) << example.input;
    // The text passed through cp must come out on the terminal as the UTF-8 original.
    EXPECT_NE(out.str().find("Briši?"), std::string::npos) << "UTF-8 on the terminal";
  }
}

TEST(TerminalBoxes, AWaitGivesUpAfterItsLimitAndShowsNoControlCharacters) {
  std::istringstream in;
  std::ostringstream out;
  ui::memory::TerminalBoxes terminal(in, out);
  // With 1 ms between polls and a 20 ms limit, poll runs at least 20 times but far fewer than the
  // 1000 it would need to succeed, so wait returns false.
  terminal.poll_interval_ms = 1;
  terminal.give_up_after_ms = 20;
  int polls = 0;
  ui::BoxRequest box{.kind = ui::BoxKind::wait, .text = "Zapis\x1B[2J", .button = "Odustani"};
  EXPECT_FALSE(terminal.wait(box, [&polls] { return ++polls > 1000; }));
  EXPECT_GE(polls, 20);
  EXPECT_LT(polls, 1000);
  // The escape byte prints as "?", so the text cannot act on the terminal; the button text follows
  // on its own line.
  EXPECT_EQ(out.str(), "Zapis?[2J\nOdustani\n");
}

// A file choice on the terminal: its title and filter in UTF-8, its folder with control
// bytes in caret notation, and the next line as the path; an empty line or the end of
// input cancels it.
TEST(TerminalBoxes, AFileChoiceReadsThePathOrCancels) {
  const struct {
    const char* input;
    std::optional<std::string> chosen;
  } cases[] = {{"/arhiva/KL_005.zip\n", "/arhiva/KL_005.zip"},
               {"C:\\ARHIVA\\KL_005.zip\r\n", "C:\\ARHIVA\\KL_005.zip"},
               {"\n/arhiva/KL_005.zip\n", std::nullopt},
               {"", std::nullopt}};
  // Only the first line counts: an empty first line cancels even when a path follows, and the CR
  // of a CRLF line is dropped.
  for (const auto& example : cases) {
    std::istringstream in(example.input);
    std::ostringstream out;
    ui::memory::TerminalBoxes terminal(in, out);
    const ui::FileChoice choice{ui_testing::cp("Vrati klijenta iz arhive"), "/arhiva\x1B",
                                ui_testing::cp("Arhive"), "KL_*.zip"};
    EXPECT_EQ(terminal.choose_file(choice), example.chosen) << example.input;
    // rfind from position 0 checks that the output starts with the prompt: the title in brackets,
    // then the filter, its pattern and the folder with the escape byte as "^[".
    EXPECT_EQ(out.str().rfind("[Vrati klijenta iz arhive]\nArhive (KL_*.zip), /arhiva^[\n", 0), 0u)
        << out.str();
  }
}

}  // namespace
