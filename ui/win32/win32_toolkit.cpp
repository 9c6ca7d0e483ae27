/*
 * Puts the Win32 implementation behind core::Toolkit. Each window is a Win32Window port built from
 * its definition and hooks, and the boxes come from one Win32Boxes that the toolkit owns. install
 * hands a new toolkit to core::install_toolkit, and install_window_toolkit forwards to it.
 */
#include "ui/win32_toolkit.h"

#include "ui/core/toolkit.h"
#include "ui/win32/win32_boxes.h"
#include "ui/win32/win32_loop.h"
#include "ui/win32/win32_window.h"
#include "ui/window_toolkit.h"

namespace ui::win32 {

namespace {

class Win32Toolkit final : public core::Toolkit {
 public:
  std::string name() const override { return "Win32"; }
  std::unique_ptr<core::WindowPort> create_window(const WindowDefinition& window,
                                                  core::WindowHooks hooks) override {
    return std::make_unique<Win32Window>(window, std::move(hooks));
  }
  BoxResponder& own_boxes() override { return boxes_; }
  // Does not block, and throws any exception an action left.
  void process_messages() override { process_waiting(); }

 private:
  Win32Boxes boxes_;
};

}  // namespace

void install() { core::install_toolkit(std::make_unique<Win32Toolkit>()); }

}  // namespace ui::win32

namespace ui {

void install_window_toolkit() { win32::install(); }

}  // namespace ui
