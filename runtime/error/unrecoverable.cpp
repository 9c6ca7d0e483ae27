/*
 * Appends an entry to the internal-failure log when a path has been set, then ends the process
 * with status 1. The entry carries the program name, the date and time, the info line, the error,
 * and one "Called from" line per active routine, innermost first.
 */
#include "runtime/error/unrecoverable.h"

#include <cstdio>
#include <string>

#include "runtime/error/callstack.h"
#include "runtime/files/fileio.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"

namespace rt {

namespace {

std::string log_path;
std::string info;

// Replaces only the first %s; a pattern without one comes back unchanged.
std::string format(const char* pattern, const std::string& a) {
  std::string out(pattern);
  auto at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, a);
  return out;
}

std::string entry_text(int number, const std::string& text) {
  const os::LocalDateTime now = os::platform().local_now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d", now.year, now.month, now.day);
  std::string entry = format("Application Internal Error - %s\n", os::display_name(ZQ_PROGNAME()));
  entry += "Terminated at: " + std::string(stamp) + " " + TIME() + "\n";
  if (!info.empty()) entry += "Info: " + info + "\n";
  entry += "Unrecoverable error " + std::to_string(number) + ": " + text + "\n";
  for (const ActiveRoutine& routine : active_routines()) {
    entry += "Called from " + routine.name + "(" + std::to_string(routine.line & 0xFFFF) + ")";
    if (!routine.module.empty()) entry += " in " + routine.module;
    entry += "\n";
  }
  entry += std::string(72, '-') + "\n";
  return entry;
}

}  // namespace

void set_internal_failure_log(std::string path, std::string info_text) {
  log_path = std::move(path);
  info = std::move(info_text);
}

const std::string& internal_failure_log_path() { return log_path; }

void unrecoverable_error(int number, const std::string& text) {
  if (!log_path.empty()) {
    // Opened shared, created if missing and positioned at the end, so entries pile up. If the open
    // fails, the entry is skipped and the process still ends.
    int handle = FOPEN(log_path, fo::write | fo::deny_none | fo::create);
    if (handle >= 0) {
      FSEEK(handle, 0, 2);
      FWRITE(handle, entry_text(number, text));
      FCLOSE(handle);
    }
  }
  os::end_process(1);
}

}  // namespace rt
