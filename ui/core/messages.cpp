// Message boxes, the wait box, the message pump, the process end and the standard
// messages.
#include <vector>

#include "runtime/os/os.h"
#include "ui/core/toolkit.h"
#include "ui/core/value_text.h"
#include "ui/ui.h"

namespace ui {

namespace {

// The title comes from the options if given, else from the box's own standard title; default_no
// counts only for yes_no boxes.
BoxAnswer show_box(BoxKind kind, const std::string& own_title, const rt::Value& message,
                   const BoxOptions& options) {
  BoxRequest box;
  box.kind = kind;
  box.title = options.title.value_or(own_title);
  box.text = core::value_text(message);
  box.system_modal = options.system_modal;
  box.topmost = options.topmost;
  box.default_no = kind == BoxKind::yes_no && options.default_no;
  return core::boxes().show(box);
}

// Each OK box returns 1, whatever the responder answered.
constexpr int ok_button = 1;

ExitStatus& exit_status() {
  static ExitStatus status;
  return status;
}

std::vector<std::string>& message_table() {
  static std::vector<std::string> table;
  return table;
}

}  // namespace

int MSGINFO(const rt::Value& message, const BoxOptions& options) {
  show_box(BoxKind::info, standard_message(1), message, options);
  return ok_button;
}

int MSGSTOP(const rt::Value& message, const BoxOptions& options) {
  show_box(BoxKind::stop, standard_message(2), message, options);
  return ok_button;
}

int MSGEXCLAMATION(const rt::Value& message, const BoxOptions& options) {
  show_box(BoxKind::exclamation, standard_message(3), message, options);
  return ok_button;
}

int MSGBOX(const rt::Value& message, const BoxOptions& options) {
  show_box(BoxKind::plain, "", message, options);
  return ok_button;
}

bool MSGYESNO(const rt::Value& message, const BoxOptions& options) {
  // Only yes gives true; an ok answer from a responder counts as no.
  return show_box(BoxKind::yes_no, "", message, options) == BoxAnswer::yes;
}

// A wait box is neither system-modal nor topmost. It returns false when the operator presses its
// button, and true when poll returns true.
bool wait_box(const std::string& text, const std::string& button_caption, const std::function<bool()>& poll) {
  BoxRequest box;
  box.kind = BoxKind::wait;
  box.text = text;
  box.button = button_caption;
  box.topmost = false;
  box.system_modal = false;
  return core::boxes().wait(box, poll);
}

std::optional<std::string> choose_file(const FileChoice& choice) { return core::boxes().choose_file(choice); }

void PROCESSMESSAGES() { core::toolkit().process_messages(); }

// The process ends with the installed status callback's result, or 0 when none is set.
void EXITPROCESS() { os::end_process(exit_status() ? exit_status()() : 0); }

// Returns the previous callback so the caller can put it back afterwards.
ExitStatus set_exit_status(ExitStatus status) {
  ExitStatus previous = std::move(exit_status());
  exit_status() = std::move(status);
  return previous;
}

void INITMESSAGES() {
  // English: the only language this system selects. The texts of the boxes' own titles
  // and the single-instance refusal.
  message_table() = {"", "Information", "Stop", "Alert", "Program Already Running"};
}

// The table is filled on first use. Entry 0 is empty, and numbers below 1 or beyond the table give
// "": 4 gives the refusal text, 5 gives "".
std::string standard_message(int number) {
  if (message_table().empty()) INITMESSAGES();
  if (number < 1 || static_cast<std::size_t>(number) >= message_table().size()) return std::string();
  return message_table()[static_cast<std::size_t>(number)];
}

}  // namespace ui
