/*
 * Tells whether another process runs the same program file, using a named guard held in
 * process-wide state. probe_instance_guard takes the guard once at start-up, named after the path
 * given to set_guarded_program or else the running program's name. another_instance and
 * SETMULTIPLE only read the flag it sets, so before the probe they see no other instance.
 */
#include "ui/core/instance.h"

#include <memory>

#include "runtime/os/os.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace ui::core {

namespace {

struct InstanceState {
  std::unique_ptr<os::InstanceGuard> guard;  // held to the end of the process
  bool another = false;
  std::string program;  // empty: the running program file
};

InstanceState& state() {
  static InstanceState instance;
  return instance;
}

}  // namespace

// For example, C:\Tools\app.exe becomes C:_Tools_app.exe; "/" is left as it is.
std::string instance_guard_name(std::string_view program_path) {
  std::string name(program_path);
  for (char& c : name) {
    if (c == '\\') c = '_';
  }
  return name;
}

void probe_instance_guard() {
  if (state().guard) return;
  const std::string program = state().program.empty() ? rt::ZQ_PROGNAME() : state().program;
  state().guard = os::platform().instance_guard(instance_guard_name(program));
  state().another = state().guard->another_instance();
}

}  // namespace ui::core

namespace ui {

bool another_instance() { return core::state().another; }

void set_guarded_program(std::string program_path) { core::state().program = std::move(program_path); }

void SETMULTIPLE(bool allowed) {
  if (allowed || !core::state().another) return;
  INITMESSAGES();
  MSGSTOP(standard_message(4));
  EXITPROCESS();
}

}  // namespace ui
