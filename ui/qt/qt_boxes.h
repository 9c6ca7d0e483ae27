// Message boxes and the wait box as Qt dialogs.
#pragma once

#include "ui/boxes.h"

namespace ui::qt {

// Each box is modal for the whole program (Qt has no system-wide modality), stays on
// top unless asked otherwise, shows its text as plain text (markup and "&" as they are)
// and belongs to the active window, or to the main window while no window is active.
// A Yes/No box closes only through Yes or No: Escape and the close button do nothing.
class QtBoxes final : public BoxResponder {
 public:
  BoxAnswer show(const BoxRequest& box) override;
  bool wait(const BoxRequest& box, const std::function<bool()>& poll) override;
  // QFileDialog: the desktop's own dialog where the platform has one, Qt's otherwise.
  std::optional<std::string> choose_file(const FileChoice& choice) override;

  static constexpr int poll_interval_ms = 25;
};

}  // namespace ui::qt
