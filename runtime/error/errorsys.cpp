/*
 * Installs DEFERROR as the handler, which answers four recoverable cases and sends every other
 * error to the fatal report and then ends the process with status 0. The toolkit name feeds the
 * info text that the internal-failure log carries, so naming the toolkit after ERRORSYS rewrites
 * the log's info line.
 */
#include "runtime/error/errorsys.h"

#include <cstdio>

#include "delvoka/version.h"
#include "runtime/error/unrecoverable.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"

namespace rt {

namespace {

FatalReport& fatal_report() {
  static FatalReport report;
  return report;
}

// An installed report is expected not to return; if it does, the message goes to standard error
// and the process still ends.
[[noreturn]] void report_and_end(ERROR_& error) {
  if (fatal_report()) fatal_report()(error);
  std::fprintf(stderr, "Error %s/%lld  %s\n", error.SUBSYSTEM().c_str(), error.SUBCODE(),
               error.DESCRIPTION().c_str());
  os::end_process(0);
}

std::string& toolkit_name() {
  static std::string name;
  return name;
}

}  // namespace

std::string toolkit_version_text() {
  std::string text = std::string("Delvoka UI ") + delvoka::version;
  if (!toolkit_name().empty()) text += " (" + toolkit_name() + ")";
  return text;
}

void set_toolkit_name(std::string name) {
  toolkit_name() = std::move(name);
  if (!internal_failure_log_path().empty())
    set_internal_failure_log(internal_failure_log_path(), toolkit_version_text());
}

FatalReport set_fatal_report(FatalReport report) {
  FatalReport previous = std::move(fatal_report());
  fatal_report() = std::move(report);
  return previous;
}

void ERRORSYS() {
  ERRORBLOCK([](ERROR_& error) { return DEFERROR(error); });
  set_internal_failure_log(CFILEPATH(ZQ_PROGNAME()) + "\\error.log", toolkit_version_text());
}

Value DEFERROR(ERROR_& error) {
  // Each case requires the flag that its answer needs in launch: 0 needs CANSUBSTITUTE, true needs
  // CANRETRY and false needs CANDEFAULT. For example, Open error 21 with OS code 32 and no
  // CANDEFAULT falls through to the fatal report.
  if (error.GENCODE() == 5 && error.CANSUBSTITUTE()) return Value(0);
  if (error.GENCODE() == 41 && error.CANRETRY()) return Value(true);
  if (error.GENCODE() == 21 && error.OSCODE() == 32 && error.CANDEFAULT()) {
    set_network_error(true);
    return Value(false);
  }
  if (error.GENCODE() == 40 && error.CANDEFAULT()) {
    set_network_error(true);
    return Value(false);
  }
  report_and_end(error);
}

}  // namespace rt
