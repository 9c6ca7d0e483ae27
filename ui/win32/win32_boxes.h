// Message boxes through MessageBoxW, whose standard buttons Windows labels in the
// language of the system, and the wait box as a small modal window of our own.
#pragma once

#include <windows.h>

#include "ui/boxes.h"

namespace ui::win32 {

// Each box belongs to the active window of the program, or to the main window while
// none is active; its owner takes no input while it is open. A Yes/No box closes
// only through Yes or No (Windows gives it no close button and ignores Escape).
class Win32Boxes final : public BoxResponder {
 public:
  BoxAnswer show(const BoxRequest& box) override;
  bool wait(const BoxRequest& box, const std::function<bool()>& poll) override;
  // GetOpenFileNameW: the system's own dialog, in the explorer style.
  std::optional<std::string> choose_file(const FileChoice& choice) override;

  static constexpr int poll_interval_ms = 25;
};

// The window a box belongs to (nullptr when the program shows none).
HWND box_owner();

// The MessageBoxW style of a box: its icon, buttons, default button and modality.
UINT box_style(const BoxRequest& box, bool has_owner);

}  // namespace ui::win32
