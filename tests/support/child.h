// Second processes for tests: plain programs, or this test binary running one of its
// child routines ("--child=NAME args..."), talking line by line over pipes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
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

  // The next line of the child's standard output without its line end; "" when the
  // output ended or nothing arrived within the timeout.
  std::string read_line(int timeout_ms = 20000);
  // Everything the child writes until it ends.
  std::string read_all(int timeout_ms = 60000);
  void send_line(const std::string& line);
  void close_input();
  // Waits for the end; the exit status, or 128 + signal number.
  int wait();
  void kill_now();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string pending_;
  bool ended_ = false;
  int status_ = -1;
};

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
