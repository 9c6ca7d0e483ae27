#include "ui/qt_toolkit.h"

#include <QtWidgets/QApplication>

#include "ui/core/toolkit.h"
#include "ui/qt/qt_actions.h"
#include "ui/qt/qt_boxes.h"
#include "ui/qt/qt_window.h"

namespace ui::qt {

namespace {

void ensure_application() {
  if (QApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "delvoka";
  static char* argv[] = {name, nullptr};
  // Lives to the end of the process, as the program's windows do.
  new QApplication(argc, argv);
}

class QtToolkit final : public core::Toolkit {
 public:
  QtToolkit() { ensure_application(); }

  std::unique_ptr<core::WindowPort> create_window(const WindowDefinition& window,
                                                  core::WindowHooks hooks) override {
    return std::make_unique<QtWindow>(window, std::move(hooks));
  }
  BoxResponder& own_boxes() override { return boxes_; }
  void process_messages() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    rethrow_pending();
  }

 private:
  QtBoxes boxes_;
};

}  // namespace

void install() { core::install_toolkit(std::make_unique<QtToolkit>()); }

}  // namespace ui::qt
