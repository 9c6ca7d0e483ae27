// The layer's start-up before MAIN and its exit routine after it.
#include "runtime/error/errorsys.h"
#include "runtime/text/codepage.h"
#include "ui/core/instance.h"
#include "ui/error_report.h"
#include "ui/ui.h"

namespace ui {

// The refusal of Windows 95 has no counterpart on the systems this build runs on.
void start_up() {
  record_start_time();
  rt::choose_runtime_codepage();
  INITMESSAGES();
  core::probe_instance_guard();
  SETERRORLOGFILE("");
  rt::set_fatal_report([](rt::ERROR_& error) { fatal_error_report(error); });
}

void exit_routine() { EXITPROCESS(); }

}  // namespace ui
