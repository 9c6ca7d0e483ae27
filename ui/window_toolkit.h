// The window program's toolkit, chosen by the build: Qt Widgets where Qt is at hand,
// the native Win32 controls in the Windows build.
#pragma once

namespace ui {

// Installs the platform's window toolkit (replacing any toolkit and every window
// defined so far).
void install_window_toolkit();

}  // namespace ui
