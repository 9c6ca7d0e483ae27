#include "ui/qt/qt_actions.h"

#include <QtCore/QEventLoop>
#include <algorithm>
#include <exception>
#include <vector>

namespace ui::qt {

namespace {

std::exception_ptr& pending() {
  static std::exception_ptr exception;
  return exception;
}

std::vector<QEventLoop*>& window_loops() {
  static std::vector<QEventLoop*> loops;
  return loops;
}

}  // namespace

void run_action(const std::function<void()>& action) {
  if (!action || pending()) return;
  try {
    action();
  } catch (...) {
    pending() = std::current_exception();
    for (QEventLoop* loop : window_loops()) loop->exit();
  }
}

void rethrow_pending() {
  if (!pending()) return;
  std::exception_ptr exception = pending();
  pending() = nullptr;
  std::rethrow_exception(exception);
}

bool exception_pending() { return pending() != nullptr; }

void run_window_loop(QEventLoop& loop) {
  window_loops().push_back(&loop);
  if (!pending()) loop.exec();
  window_loops().erase(std::find(window_loops().begin(), window_loops().end(), &loop));
  rethrow_pending();
}

}  // namespace ui::qt
