// The Qt 6 Widgets toolkit: the main window, its picture, grid and buttons as native
// widgets, Qt message boxes and the Qt event loop.
#pragma once

namespace ui::qt {

// Installs the Qt toolkit (replacing any toolkit and every window defined so far).
// Creates the QApplication when the program has none, with Qt's own translations for
// the user's locale, so that the boxes' standard buttons speak the operator's language
// (English where Qt has none); the platform plugin is Qt's choice (QT_QPA_PLATFORM=
// offscreen for tests without a screen).
void install();

}  // namespace ui::qt
