// Start-up of the tool to a filled grid in the Win32 window, with 9,999 clients in the
// client table against the same start-up with an empty table. Two measures:
//  - the tool's start-up as the operator waits for it: a fresh process of this program
//    starts the window layer and MAIN, and says so as soon as the window is shown and its
//    grid painted with every row; timed from the start of the process to that moment.
//    (Its end is not timed: without a window manager Wine's X11 driver waits two
//    seconds for each window it takes down.)
//  - MAIN alone, in one process that has the window layer up already: the table's checks
//    and shared open, the window's definition and POPUNI filling the grid.
// Run by hand under Wine, on an X server, with the wineserver kept up:
//
//   WINEPREFIX=$PWD/build-windows/wine-prefix wineserver -p
//   DISPLAY=:N WINEPREFIX=$PWD/build-windows/wine-prefix wine build-windows/bench/startup_win32_bench.exe
//   [clients]
#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/delvoka.h"
#include "bench/bench_support.h"
#include "engine/db.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "tests/support/host.h"
#include "tests/support/win32_access.h"
#include "ui/ui.h"
#include "ui/win32_toolkit.h"

namespace {

constexpr int runs = 21;

using Clock = std::chrono::steady_clock;

struct Watch {
  long long clients = 0;
  Clock::time_point began;
  double seconds = -1;
  HANDLE filled = nullptr;  // set when the grid is filled, for the process that started this one
};
Watch* watched = nullptr;

// Whether the window is shown and its grid painted with the wanted number of rows: the
// operator waits for the drawn window, and an empty window is drawn too.
bool filled_and_painted(long long clients) {
  HWND window = ui::win32::window_handle("Win1");
  HWND grid = ui::win32::control_handle("Win1", "Klijenti");
  if (window == nullptr || grid == nullptr || !IsWindowVisible(window)) return false;
  if (SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0) != clients) return false;
  return GetUpdateRect(grid, nullptr, FALSE) == FALSE;  // nothing left to paint
}

void CALLBACK look(HWND, UINT, UINT_PTR timer, DWORD) {
  if (watched == nullptr || !filled_and_painted(watched->clients)) return;
  watched->seconds = std::chrono::duration<double>(Clock::now() - watched->began).count();
  if (watched->filled != nullptr) SetEvent(watched->filled);
  KillTimer(nullptr, timer);
  PostMessageW(ui::win32::window_handle("Win1"), WM_CLOSE, 0, 0);
}

// Runs MAIN until its window is shown and painted with `clients` rows in its grid; the
// seconds from MAIN to then.
double main_to_filled_grid(long long clients, HANDLE filled = nullptr) {
  ui::win32::install();
  Watch watch{clients, Clock::now(), -1, filled};
  watched = &watch;
  SetTimer(nullptr, 0, 0, look);
  delvoka::MAIN();
  db::DBCLOSEALL();  // the tool leaves its table open to the end of the process
  watched = nullptr;
  if (watch.seconds < 0) {
    std::fprintf(stderr, "the tool ended before its grid was drawn with %lld rows\n", clients);
    std::exit(1);
  }
  return watch.seconds;
}

// The event a start-up process sets when its grid is filled.
std::wstring filled_event_name(DWORD parent) { return L"delvoka-bench-filled-" + std::to_wstring(parent); }

// The tool's start-up in this process, on the tree in the current directory.
int one_start_up(long long clients, DWORD parent) {
  HANDLE filled = OpenEventW(EVENT_MODIFY_STATE, FALSE, filled_event_name(parent).c_str());
  if (filled == nullptr) return 2;
  bench::ProgramAt program(testing_support::current_directory() + "\\delvoka.exe");
  os::ScopedPlatform installed(program);
  rt::ERRORSYS();
  ui::win32::install();
  ui::start_up();
  main_to_filled_grid(clients, filled);
  std::fflush(nullptr);
  ExitProcess(0);
}

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Seconds of a fresh process's start-up in the tree, from its start to its filled grid.
double process_start_up(const std::string& self, const bench::StartUpTree& tree) {
  bench::enter(tree);
  static HANDLE filled =
      CreateEventW(nullptr, FALSE, FALSE, filled_event_name(GetCurrentProcessId()).c_str());
  std::wstring command = L"\"" + wide(self) + L"\" --one-start-up " + std::to_wstring(tree.clients) + L" " +
                         std::to_wstring(GetCurrentProcessId());
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  const auto began = Clock::now();
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                      &process)) {
    std::fprintf(stderr, "a start-up failed to start\n");
    std::exit(1);
  }
  const HANDLE ends[] = {filled, process.hProcess};
  const bool was_filled = WaitForMultipleObjects(2, ends, FALSE, INFINITE) == WAIT_OBJECT_0;
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (status != 0 || !was_filled) {
    std::fprintf(stderr, "a start-up failed\n");
    std::exit(1);
  }
  return seconds;
}

// MAIN in this process, as the program beside the tree.
double main_in(const bench::StartUpTree& tree) {
  bench::enter(tree);
  bench::ProgramAt program(tree.path + "\\delvoka.exe");
  os::ScopedPlatform installed(program);
  return main_to_filled_grid(tree.clients);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--one-start-up") == 0)
    return one_start_up(std::atoll(argv[2]), static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
  const std::uint32_t clients =
      argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 9999;
  const std::string self = os::native_platform().executable_path();
  const std::string started_in = testing_support::current_directory();

  testing_support::TempDir scratch;
  const bench::StartUpTree empty = bench::make_start_up_tree(scratch, "empty", 0);
  const bench::StartUpTree full = bench::make_start_up_tree(scratch, "full", clients);
  const std::string what = "Win32 start-up to a filled grid, " + std::to_string(clients) + " clients";
  bench::report(
      what + " (process)",
      bench::alternating_start_ups(
          runs, [&](const bench::StartUpTree& tree) { return process_start_up(self, tree); }, full, empty),
      "the same with an empty table");

  bench::ProgramAt program(full.path + "\\delvoka.exe");
  os::ScopedPlatform installed(program);
  rt::ERRORSYS();
  ui::win32::install();
  ui::start_up();
  bench::report(what + " (MAIN only)", bench::alternating_start_ups(runs, main_in, full, empty),
                "the same with an empty table");
  testing_support::change_directory(started_in);  // the scratch folder goes
  return 0;
}
