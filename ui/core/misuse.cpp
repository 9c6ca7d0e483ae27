/*
 * Reports misuse through the runtime's installed ERRORBLOCK handler, calling it directly rather
 * than through any retry path. If no handler is installed, unrecoverable error 9002 is raised.
 * Because raise_misuse returns whenever the handler does, each caller must stop on its own after
 * reporting, for example by returning nullptr.
 */
#include "ui/core/misuse.h"

#include "runtime/error/error.h"
#include "runtime/error/unrecoverable.h"
#include "ui/ui.h"

namespace ui::core {

void raise_misuse(const std::string& message) {
  rt::ERROR_ error = rt::make_error({.gencode = 0,
                                     .subcode = 0,
                                     .subsystem = toolkit_subsystem,
                                     .description = message + " Program terminated.",
                                     .severity = 3});
  // Straight to the handler: there is nothing to retry and no default to fall back on.
  rt::ErrorHandler handler = rt::ERRORBLOCK();
  // With no handler installed the process cannot report the misuse, so the runtime's unrecoverable
  // path is taken.
  if (!handler) rt::unrecoverable_error(9002, "No ERRORBLOCK() for error");
  handler(error);
}

void window_not_defined(std::string_view window) {
  raise_misuse("Window: " + std::string(window) + " is not defined.");
}

void control_not_defined(std::string_view window, std::string_view control) {
  raise_misuse("Control: " + std::string(control) + " Of " + std::string(window) + " Not defined.");
}

}  // namespace ui::core
