// One run of the tool, from MAIN's start to its end: what its routines remember from one
// event to the next. run_tool() makes it and registers it for its life only, so a run
// never starts with what an earlier one in the same process left (the tests run the
// tool again and again).
#pragma once

#include <optional>

#include "app/mark_toggle.h"
#include "runtime/os/os.h"

namespace delvoka {

class ToolRun {
 public:
  ToolRun();
  ~ToolRun();
  ToolRun(const ToolRun&) = delete;
  ToolRun& operator=(const ToolRun&) = delete;

  // The run in progress, or nullptr outside one: the routines then remember nothing.
  static ToolRun* current();

  // The folder that held the client table work area 1 opened, as it was at the open.
  std::optional<os::FileId> opened_table_folder;
  // Whether the activity log has said that a file server's status could not be read.
  bool server_status_failure_told = false;
  // What the last delete-mark toggle did.
  ToggleOutcome last_toggle = ToggleOutcome::none;
};

}  // namespace delvoka
