// The Win32 toolkit: the main window, its picture, list view and buttons as native
// Windows controls, MessageBoxW boxes and the Windows message loop. The artwork comes
// from the program's own resources (ui/win32/artwork.rc.in), which every program
// linking this toolkit carries.
#pragma once

namespace ui::win32 {

// Installs the Win32 toolkit (replacing any toolkit and every window defined so far).
// The boxes' standard buttons are labelled by Windows in the language of the system.
void install();

}  // namespace ui::win32
