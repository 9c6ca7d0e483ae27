// Runs a program of the system and collects what it writes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// Runs the program at the absolute path `argv[0]` with exactly these arguments, no
// shell, nothing from this process's environment (a fixed PATH and the C locale only),
// standard input from /dev/null and standard error discarded, and returns what it wrote
// to standard output. Fails with 2 when the program is missing, 31 when it ends with
// another status than 0 or by a signal, 1460 when it has not ended within `limit` (it
// is killed then), 8 when it writes more than `most_bytes`.
Result<std::string> run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                                std::size_t most_bytes);

}  // namespace os::posix
