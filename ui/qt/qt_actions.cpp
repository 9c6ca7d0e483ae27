/*
 * Keeps a static list of the window event loops now running, so that an action which fails can
 * make each of them exit; run_window_loop then rethrows the kept exception to its caller.
 */
#include "ui/qt/qt_actions.h"

#include <QtCore/QEventLoop>
#include <algorithm>
#include <vector>

#include "ui/core/kept_exception.h"

namespace ui::qt {

namespace {

std::vector<QEventLoop*>& window_loops() {
  static std::vector<QEventLoop*> loops;
  return loops;
}

}  // namespace

void run_action(const std::function<void()>& action) {
  if (core::run_keeping_exception(action)) return;
  for (QEventLoop* loop : window_loops()) loop->exit();
}

void rethrow_pending() { core::rethrow_kept_exception(); }

bool exception_pending() { return core::exception_kept(); }

void run_window_loop(QEventLoop& loop) {
  window_loops().push_back(&loop);
  // With an exception already kept, the loop is not entered at all, but the entry is still removed
  // and the exception thrown.
  if (!exception_pending()) loop.exec();
  window_loops().erase(std::find(window_loops().begin(), window_loops().end(), &loop));
  rethrow_pending();
}

}  // namespace ui::qt
