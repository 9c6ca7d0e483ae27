// The error message line and the time since start-up.
#include "runtime/os/os.h"
#include "runtime/values/routines.h"
#include "ui/error_report.h"

namespace ui {

namespace {

struct Stamp {
  rt::Date date;
  std::string time;  // hh:mm:ss
};

Stamp& start_stamp() {
  // Set on the first call, unless record_start_time has set it earlier.
  static Stamp stamp{rt::DATE(), rt::TIME()};
  return stamp;
}

long long seconds_of_day(const std::string& hh_mm_ss) {
  // A text shorter than hh:mm:ss counts as 0 seconds.
  if (hh_mm_ss.size() < 8) return 0;
  return std::stoll(hh_mm_ss.substr(0, 2)) * 3600 + std::stoll(hh_mm_ss.substr(3, 2)) * 60 +
         std::stoll(hh_mm_ss.substr(6, 2));
}

}  // namespace

std::string ERRORMESSAGE(const rt::ERROR_& error) {
  // A severity above 1 makes an error and 1 or less a warning. When there is a file name, the
  // operation is left out.
  std::string line = error.SEVERITY() > 1 ? "Error " : "Warning ";
  line += error.SUBSYSTEM() + "/" + std::to_string(error.SUBCODE());
  line += "  " + error.DESCRIPTION();
  if (!error.FILENAME().empty()) {
    line += ": " + os::display_name(error.FILENAME());
  } else if (!error.OPERATION().empty()) {
    line += ": " + error.OPERATION();
  }
  if (error.OSCODE() != 0) line += " (DOS Error " + std::to_string(error.OSCODE()) + ")";
  return line;
}

void record_start_time() { start_stamp() = Stamp{rt::DATE(), rt::TIME()}; }

std::string elapsed_time_text() {
  const Stamp now{rt::DATE(), rt::TIME()};
  const long long days = now.date.julian() - start_stamp().date.julian();
  // Whole days plus the clock difference: from 23:59:50 to 00:00:10 a day later gives 86400 + 10 -
  // 86390 = 20 seconds.
  return elapsed_time_text(days * 86400 + seconds_of_day(now.time) - seconds_of_day(start_stamp().time));
}

std::string elapsed_time_text(long long seconds) {
  // 90061 seconds gives "1 days 1 hours 1 mins 1 secs".
  return std::to_string(seconds / 86400) + " days " + std::to_string(seconds % 86400 / 3600) + " hours " +
         std::to_string(seconds % 3600 / 60) + " mins " + std::to_string(seconds % 60) + " secs";
}

}  // namespace ui
