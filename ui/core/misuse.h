// The toolkit's own error records for misuse by the program (undefined names, verbs a
// control does not have, a row of the wrong size).
#pragma once

#include <string>
#include <string_view>

namespace ui::core {

// Builds the record (severity 3, GENCODE 0, SUBCODE 0, SUBSYSTEM toolkit_subsystem,
// DESCRIPTION message + " Program terminated.") and hands it straight to the installed
// handler. Returns only when the handler returns.
void raise_misuse(const std::string& message);

void window_not_defined(std::string_view window);
void control_not_defined(std::string_view window, std::string_view control);

}  // namespace ui::core
