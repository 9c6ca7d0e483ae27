#include "ui/qt_toolkit.h"

#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>

#include "ui/core/toolkit.h"
#include "ui/qt/qt_actions.h"
#include "ui/qt/qt_boxes.h"
#include "ui/qt/qt_window.h"
#include "ui/window_toolkit.h"

namespace ui::qt {

namespace {

// The boxes' standard buttons ("Yes", "No", "OK") in the user's language, as Windows
// labels them in the language of the system: from Qt's own translations for the
// user's locale, and in English where Qt has none.
void load_standard_translations(QApplication& application) {
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);
}

void ensure_application() {
  if (QApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "delvoka";
  static char* argv[] = {name, nullptr};
  // Lives to the end of the process, as the program's windows do.
  load_standard_translations(*new QApplication(argc, argv));
}

class QtToolkit final : public core::Toolkit {
 public:
  QtToolkit() { ensure_application(); }

  std::string name() const override { return "Qt " + std::to_string(QT_VERSION_MAJOR); }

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

namespace ui {

void install_window_toolkit() { qt::install(); }

}  // namespace ui
