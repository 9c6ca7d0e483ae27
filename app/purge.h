// Whether a purge run is working (the main window refuses to close meanwhile), and
// what it has done so far.
#pragma once

#include <vector>

#include "ui/error_report.h"

namespace delvoka {

bool purge_running();

// The tool's named variables for the fatal error report: the client table everywhere,
// and while a purge run works its counts and the row it has reached.
std::vector<ui::ReportVariable> report_variables();

}  // namespace delvoka
