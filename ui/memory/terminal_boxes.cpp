// Boxes on a terminal for the console front end. The tool's texts are Windows-1250;
// terminals speak UTF-8.
#include <istream>
#include <ostream>
#include <string>

#include "runtime/os/os.h"
#include "runtime/os/terminal.h"
#include "runtime/text/ascii.h"
#include "runtime/text/codepage.h"
#include "ui/memory_toolkit.h"

namespace ui::memory {

namespace {

std::string folded(const std::string& text) { return rt::ascii_lower(rt::trim_blank_space(text)); }

void print_box(std::ostream& out, const BoxRequest& box) {
  if (!box.title.empty()) out << "[" << rt::cp1250_to_terminal(box.title) << "]\n";
  out << rt::cp1250_to_terminal(box.text) << "\n";
}

}  // namespace

BoxAnswer TerminalBoxes::show(const BoxRequest& box) {
  print_box(out_, box);
  std::string line;
  if (box.kind != BoxKind::yes_no) {
    out_ << "(OK: Enter) " << std::flush;
    std::getline(in_, line);
    return BoxAnswer::ok;
  }
  for (;;) {
    out_ << "(da/ne) " << std::flush;
    if (!std::getline(in_, line)) return BoxAnswer::no;
    const std::string answer = folded(line);
    if (answer == "y" || answer == "yes" || answer == "d" || answer == "da") return BoxAnswer::yes;
    if (answer == "n" || answer == "no" || answer == "ne") return BoxAnswer::no;
  }
}

bool TerminalBoxes::wait(const BoxRequest& box, const std::function<bool()>& poll) {
  print_box(out_, box);
  out_ << std::flush;
  const auto give_up = [&] {
    out_ << rt::cp1250_to_terminal(box.button) << "\n" << std::flush;
    return false;
  };
  for (int waited = 0;; waited += poll_interval_ms) {
    // Ctrl+C, where the front end holds it, is the operator's hand on the button: it
    // counts before the next try, whatever that try would find.
    if (os::HeldInterrupt::interrupted()) return give_up();
    if (poll()) return true;
    if (give_up_after_ms > 0 && waited >= give_up_after_ms) return give_up();
    os::platform().sleep_ms(poll_interval_ms);
  }
}

std::optional<std::string> TerminalBoxes::choose_file(const FileChoice& choice) {
  out_ << "[" << rt::cp1250_to_terminal(choice.title) << "]\n"
       << rt::cp1250_to_terminal(choice.filter_name) << " ("
       << rt::caret_notation(choice.pattern, rt::Controls::all) << "), "
       << rt::caret_notation(choice.folder, rt::Controls::all) << "\n"
       << "(> ) " << std::flush;
  std::string line;
  if (!std::getline(in_, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace ui::memory
