#include "runtime/error/errorsys.h"

#include <cstdio>

#include "runtime/error/unrecoverable.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"

namespace rt {

namespace {

FatalReport& fatal_report() {
  static FatalReport report;
  return report;
}

[[noreturn]] void report_and_end(ERROR_& error) {
  if (fatal_report()) fatal_report()(error);
  std::fprintf(stderr, "Error %s/%lld  %s\n", error.SUBSYSTEM().c_str(), error.SUBCODE(),
               error.DESCRIPTION().c_str());
  os::end_process(0);
}

}  // namespace

FatalReport set_fatal_report(FatalReport report) {
  FatalReport previous = std::move(fatal_report());
  fatal_report() = std::move(report);
  return previous;
}

void ERRORSYS() {
  ERRORBLOCK([](ERROR_& error) { return DEFERROR(error); });
  set_internal_failure_log(CFILEPATH(ZQ_PROGNAME()) + "\\error.log", toolkit_version_text);
}

Value DEFERROR(ERROR_& error) {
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
