/*
 * Keeps a per-thread stack of running routines: each RoutineFrame pushes on construction and
 * truncates back to its recorded depth on destruction, and active_routines copies the stack
 * innermost first.
 */
#include "runtime/error/callstack.h"

namespace rt {

namespace {
thread_local std::vector<ActiveRoutine> stack;
}  // namespace

RoutineFrame::RoutineFrame(std::string name, int line, std::string module) : depth_(stack.size()) {
  stack.push_back(ActiveRoutine{std::move(name), line, std::move(module)});
}

RoutineFrame::~RoutineFrame() { stack.resize(depth_); }

void RoutineFrame::at(int line) {
  if (depth_ < stack.size()) stack[depth_].line = line;
}

std::vector<ActiveRoutine> active_routines() { return {stack.rbegin(), stack.rend()}; }

}  // namespace rt
