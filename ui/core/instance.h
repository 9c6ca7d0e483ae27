// The single-instance guard of the layer's start-up.
#pragma once

#include <string>
#include <string_view>

namespace ui::core {

// The guard's name: the program file's full path with every "\" replaced by "_",
// compared with exact letter case (the operating-system layer keeps users apart).
std::string instance_guard_name(std::string_view program_path);

// Takes the guard for the running program file, once per process, and keeps it until
// the process ends; sets the another-instance flag when another process holds it.
void probe_instance_guard();

}  // namespace ui::core
