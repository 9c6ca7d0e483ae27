#pragma once

namespace os::win32 {

// Writes what the terminal output holds back; the process is about to end.
void flush_terminal();

}  // namespace os::win32
