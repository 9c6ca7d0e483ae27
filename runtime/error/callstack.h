// A light record of the routines that are running, for the "Called from" lines of the
// internal-failure log and the fatal error report.
#pragma once

#include <string>
#include <vector>

namespace rt {

struct ActiveRoutine {
  std::string name;    // e.g. "MAIN", or "(b)MAIN" for an action defined inside MAIN
  int line = 0;        // current line; 0 when unknown
  std::string module;  // e.g. "delvoka"; empty when unknown
};

// Pushed on entry, popped on exit. Use ROUTINE("NAME", "module") at the top of a routine
// and ROUTINE_LINE() where the current line is worth reporting.
class RoutineFrame {
 public:
  RoutineFrame(std::string name, int line, std::string module = std::string());
  ~RoutineFrame();
  RoutineFrame(const RoutineFrame&) = delete;
  RoutineFrame& operator=(const RoutineFrame&) = delete;
  void at(int line);

 private:
  std::size_t depth_;
};

// The active routines, innermost first.
std::vector<ActiveRoutine> active_routines();

}  // namespace rt

#define ROUTINE(name, module) ::rt::RoutineFrame routine_frame_((name), __LINE__, (module))
#define ROUTINE_LINE() routine_frame_.at(__LINE__)
