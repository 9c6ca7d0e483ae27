// The widgets behind the names, for tests and tools that drive or photograph the Qt
// window (QTest clicks, QWidget::grab). nullptr when the name is not defined or the
// Qt toolkit is not in force.
#pragma once

#include <string_view>

class QWidget;

namespace ui::qt {

QWidget* window_widget(std::string_view window);
QWidget* control_widget(std::string_view window, std::string_view control);

}  // namespace ui::qt
