/*
 * Finds the Qt widgets behind a window's or control's name through the core registry, and adds two
 * helpers for Qt tests: naming the grid picture an icon shows by comparing its pixels, and
 * accepting a file dialog with a path typed into it. Each lookup returns nullptr at the first
 * missing step: no such window, no such control, or a port of another kind.
 */
#include "tests/support/qt_access.h"

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include "ui/core/registry.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_window.h"

namespace ui::qt {

QWidget* window_widget(std::string_view window) {
  core::Window* found = core::find_window(window);
  // dynamic_cast gives nullptr when the window's port belongs to another toolkit, which is how the
  // Qt-not-in-force case reaches the caller.
  auto* port = found == nullptr ? nullptr : dynamic_cast<QtWindow*>(found->port.get());
  return port == nullptr ? nullptr : port->widget();
}

QWidget* control_widget(std::string_view window, std::string_view control) {
  core::Window* parent = core::find_window(window);
  core::Control* found = parent == nullptr ? nullptr : core::find_control(*parent, control);
  auto* port = found == nullptr ? nullptr : dynamic_cast<QtControl*>(&found->port());
  return port == nullptr ? nullptr : port->widget();
}

std::string picture_shown(const QIcon& icon) {
  if (icon.isNull()) return std::string();
  for (const char* name : {"da", "ne"}) {
    const QImage artwork(QString(":/artwork/%1.png").arg(name));
    // The icon is rendered at 16 x 16 and converted to the artwork's own format, so the equality
    // compares pixels rather than formats; an icon that matches neither picture gives "another
    // picture".
    if (icon.pixmap(16, 16).toImage().convertToFormat(artwork.format()) == artwork) return name;
  }
  return "another picture";
}

void open_file_in_dialog(QFileDialog& dialog, const QString& path) {
  if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
    name->setText(path);
  } else {
    dialog.selectFile(path);
  }
  static_cast<QDialog&>(dialog).accept();  // as the Open button does
}

}  // namespace ui::qt
