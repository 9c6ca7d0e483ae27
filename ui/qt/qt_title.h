// Windows without a title, as the window manager shows them.
#pragma once

class QWidget;

namespace ui::qt {

// Keeps the name a window manager shows for `window` empty while its own title is. Qt
// never lets that name be empty: an untitled window is shown under the application's
// name. On X11 the name (_NET_WM_NAME) is emptied again once the window exists; call
// this when the window is shown. Elsewhere Qt's choice stays.
void clear_shown_title(QWidget& window);

}  // namespace ui::qt
