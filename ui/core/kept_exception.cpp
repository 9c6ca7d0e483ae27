/*
 * Keeps at most one exception, caught from an action, in a process-wide slot. While the slot is
 * full every later action is skipped. rethrow_kept_exception empties the slot before throwing, so
 * each kept exception is thrown only once.
 */
#include "ui/core/kept_exception.h"

#include <exception>

namespace ui::core {

namespace {

std::exception_ptr& kept() {
  static std::exception_ptr exception;
  return exception;
}

}  // namespace

bool run_keeping_exception(const std::function<void()>& action) {
  if (kept()) return false;
  if (!action) return true;
  try {
    action();
  } catch (...) {
    kept() = std::current_exception();
    return false;
  }
  return true;
}

void rethrow_kept_exception() {
  if (!kept()) return;
  std::exception_ptr exception = kept();
  kept() = nullptr;
  std::rethrow_exception(exception);
}

bool exception_kept() { return kept() != nullptr; }

}  // namespace ui::core
