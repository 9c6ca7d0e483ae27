/*
 * Tracks the live ToolRun in one pointer: construction sets it, destruction resets it to nullptr.
 */
#include "app/tool_run.h"

namespace delvoka {

namespace {

ToolRun* in_progress = nullptr;

}  // namespace

ToolRun::ToolRun() { in_progress = this; }

ToolRun::~ToolRun() { in_progress = nullptr; }

ToolRun* ToolRun::current() { return in_progress; }

}  // namespace delvoka
