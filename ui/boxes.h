// The seam every message box and wait box goes through. The toolkit answers boxes with
// its own responder (Qt boxes, or the terminal for the in-memory window); a test or a
// scripted run installs another one, so the tool's routines run without a person.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ui {

enum class BoxKind { info, stop, exclamation, yes_no, plain, wait };

// One box as the tool asked for it. Texts are Windows-1250 bytes.
struct BoxRequest {
  BoxKind kind = BoxKind::plain;
  std::string title;
  std::string text;
  std::string button;  // wait boxes: the caption of their one button
  bool system_modal = true;
  bool topmost = true;
  bool default_no = false;  // yes_no: No is the default button
};

enum class BoxAnswer { ok, yes, no };

// A file to open, chosen in the platform's own file dialog.
struct FileChoice {
  std::string title;        // Windows-1250
  std::string folder;       // where the dialog starts: a path as the OS layer takes it
  std::string filter_name;  // what the files are, Windows-1250: "Arhive klijenata"
  std::string pattern;      // the names the dialog lists: "KL_*.zip"; shown after the
                            // filter's name: "Arhive klijenata (KL_*.zip)"
};

class BoxResponder {
 public:
  virtual ~BoxResponder() = default;
  // Shows a box with buttons and returns the button pressed: ok for the OK boxes, yes
  // or no for yes_no.
  virtual BoxAnswer show(const BoxRequest& box) = 0;
  // Shows a wait box: calls poll until it returns true (result true) or until the
  // operator presses the box's button (result false).
  virtual bool wait(const BoxRequest& box, const std::function<bool()>& poll) = 0;
  // Lets the operator choose one existing file; its full path as the OS layer takes it
  // (system text), or nullopt when the operator cancels. A responder that shows no file
  // dialog answers as a cancelled one.
  virtual std::optional<std::string> choose_file(const FileChoice& choice) {
    (void)choice;
    return std::nullopt;
  }
};

// Installs a responder in front of the toolkit's own (nullptr: the toolkit's own again);
// returns the one installed before. The caller keeps ownership.
BoxResponder* install_box_responder(BoxResponder* responder);

class ScopedBoxResponder {
 public:
  explicit ScopedBoxResponder(BoxResponder& responder) : previous_(install_box_responder(&responder)) {}
  ~ScopedBoxResponder() { install_box_responder(previous_); }
  ScopedBoxResponder(const ScopedBoxResponder&) = delete;
  ScopedBoxResponder& operator=(const ScopedBoxResponder&) = delete;

 private:
  BoxResponder* previous_;
};

}  // namespace ui
