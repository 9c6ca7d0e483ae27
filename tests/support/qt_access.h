// The widgets behind the names, for tests and tools that drive or photograph the Qt
// window (QTest clicks, QWidget::grab). nullptr when the name is not defined or the
// Qt toolkit is not in force.
#pragma once

#include <string>
#include <string_view>

class QFileDialog;
class QIcon;
class QString;
class QWidget;

namespace ui::qt {

QWidget* window_widget(std::string_view window);
QWidget* control_widget(std::string_view window, std::string_view control);

// Which of the grid's pictures an icon shows, by its pixels: "da", "ne", "" for none.
std::string picture_shown(const QIcon& icon);

// Types a path into a file dialog's file name box, as the operator does, and presses
// Open. (QFileDialog::selectFile leaves the box alone while it has the focus.)
void open_file_in_dialog(QFileDialog& dialog, const QString& path);

}  // namespace ui::qt
