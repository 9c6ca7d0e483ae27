// Filling the client grid with 10,000 rows as POPUNI does (disableupdate,
// deleteallitems, additem for each client, enableupdate, refresh, then the paint).
// Baseline: the same calls on the in-memory window, which is the cost of the dispatch
// and of building the rows alone. Also shown: the Qt grid filled while it repaints,
// which inserts the rows one by one.
//
//   QT_QPA_PLATFORM=offscreen build/bench/ui_grid_fill_bench
#include <QtWidgets/QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/qt_access.h"
#include "tests/ui/ui_fixture.h"
#include "ui/memory_toolkit.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

namespace {

constexpr int rows = 10000;
constexpr int runs = 7;

void fill(bool suspend_repaint) {
  if (suspend_repaint) ui::DOMETHOD("Win1", "klijenti", "disableupdate");
  ui::DOMETHOD("Win1", "klijenti", "deleteallitems");
  for (int i = 1; i <= rows; ++i) {
    ui::DOMETHOD(
        "Win1", "klijenti", "additem",
        rt::Value(rt::Array{rt::Value(i % 3 == 0 ? 1 : 0), rt::Value("Klijent d.o.o. " + std::to_string(i)),
                            rt::Value(std::to_string(i))}));
  }
  if (suspend_repaint) ui::DOMETHOD("Win1", "klijenti", "enableupdate");
  ui::DOMETHOD("Win1", "klijenti", "refresh");
  ui::PROCESSMESSAGES();
}

// Median milliseconds of `runs` fills on a freshly defined, shown window.
double median_ms(const std::function<void()>& install, bool suspend_repaint) {
  install();
  ui_testing::define_main_window();
  if (QWidget* window = ui::qt::window_widget("Win1")) window->show();
  ui::PROCESSMESSAGES();
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    fill(suspend_repaint);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[runs / 2];
}

}  // namespace

int main() {
  const auto memory = [] { ui::memory::install({}); };
  const auto qt = [] { ui::qt::install(); };
  const double baseline = median_ms(memory, true);
  const double qt_suspended = median_ms(qt, true);
  const double qt_repainting = median_ms(qt, false);
  std::printf("grid fill, %d rows, median of %d runs\n", rows, runs);
  std::printf("  in-memory window (baseline)          %8.2f ms   1.00\n", baseline);
  std::printf("  Qt grid, repaint suspended (POPUNI)  %8.2f ms  %5.2f\n", qt_suspended,
              qt_suspended / baseline);
  std::printf("  Qt grid, repainting row by row       %8.2f ms  %5.2f\n", qt_repainting,
              qt_repainting / baseline);
  return 0;
}
