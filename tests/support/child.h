// Second processes for tests: plain programs, or this test binary running one of its
// child routines ("--child=NAME args..."), talking line by line over pipes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> argv,
                        std::vector<std::pair<std::string, std::string>> environment = {},
                        std::string working_directory = std::string());
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of the child's standard output without its line end (CR LF, as
  // Windows programs end lines, is read as LF); "" when the output ended or nothing
  // arrived within the timeout.
  std::string read_line(int timeout_ms = 20000);
  // Everything the child writes until it ends (or nothing comes within the timeout).
  std::string read_all(int timeout_ms = 60000);
  void send_line(const std::string& line);
  void close_input();
  // Waits for the end; the exit status, or 128 + signal number.
  int wait();
  // Ends the child at once; its status is then died_at_once_status.
  void kill_now();
  // Ctrl+C as the child's terminal sends it; false when the system delivers none.
  bool interrupt();
  // The system's number for the child process.
  long process_id() const;

 private:
  struct Process;  // the platform's process and pipes
  std::unique_ptr<Process> process_;
  std::string pending_;
  bool ended_ = false;
  int status_ = -1;
  enum class Reading { got, ended, timed_out };
  // Adds what the child writes next to pending_, waiting up to the timeout for it.
  Reading read_more(int timeout_ms);
};

// The status of a process that ended at once (kill_now, die_at_once): 128 + SIGKILL,
// and the same number on Windows.
inline constexpr int died_at_once_status = 137;
// Ends this process at once, as a crash or a kill would.
[[noreturn]] void die_at_once();

// This test binary's own path.
std::string self_executable();

// Runs a child routine of this binary.
std::vector<std::string> child_command(const std::string& routine, std::vector<std::string> args = {});

using ChildRoutine = std::function<int(const std::vector<std::string>& args)>;
std::map<std::string, ChildRoutine>& child_routines();

struct ChildRoutineRegistrar {
  ChildRoutineRegistrar(const std::string& name, ChildRoutine routine) {
    child_routines()[name] = std::move(routine);
  }
};

// Prints one line to the parent, flushed at once.
void tell_parent(const std::string& line);
// Waits for one line from the parent ("" when the input ended).
std::string hear_parent();

}  // namespace testing_support

// Defines a routine that a test can run in a second process of this binary.
#define CHILD_ROUTINE(name)                                                                            \
  static int child_routine_##name(const std::vector<std::string>& args);                               \
  static ::testing_support::ChildRoutineRegistrar child_registrar_##name(#name, child_routine_##name); \
  static int child_routine_##name([[maybe_unused]] const std::vector<std::string>& args)
