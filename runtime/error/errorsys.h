// The system's error decisions: ERRORSYS installs DEFERROR as the one handler, which
// absorbs four kinds of error and sends every other to the fatal error report.
#pragma once

#include <functional>
#include <string>

#include "runtime/error/error.h"

namespace rt {

// The name and version of the user-interface layer and the window toolkit in force
// ("Delvoka UI 1.1 (Qt 6)"): the internal-failure log's info line and the fatal error
// report's runtime version. Without a named toolkit, the layer and version alone.
std::string toolkit_version_text();
// Names the window toolkit in force; an internal-failure log already pointed to by
// ERRORSYS takes the new info line.
void set_toolkit_name(std::string name);

// Installs DEFERROR and points the internal-failure log beside the program file.
void ERRORSYS();

// The handler: 0 for a substitutable zero division, retry for a retryable lock
// failure, default with the network-error flag for a sharing violation on open and
// for a failed append lock; the fatal error report otherwise.
Value DEFERROR(ERROR_& error);

// The fatal error report. It must not return; the user-interface layer installs the
// real one. Until then (and if an installed report returns) the process ends.
using FatalReport = std::function<void(ERROR_&)>;
FatalReport set_fatal_report(FatalReport report);

}  // namespace rt
