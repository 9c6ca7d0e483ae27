// The widgets behind the names, for tests and tools that drive or photograph the Qt
// window (QTest clicks, QWidget::grab). nullptr when the name is not defined or the
// Qt toolkit is not in force.
#pragma once

#include <string>
#include <string_view>

class QIcon;
class QWidget;

namespace ui::qt {

QWidget* window_widget(std::string_view window);
QWidget* control_widget(std::string_view window, std::string_view control);

// Which of the grid's pictures an icon shows, by its pixels: "da", "ne", "" for none.
std::string picture_shown(const QIcon& icon);

}  // namespace ui::qt
