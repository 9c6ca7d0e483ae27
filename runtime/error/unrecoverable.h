// Unrecoverable errors: the error system itself failed. The internal-failure log gets
// an entry and the process ends with exit status 1.
#pragma once

#include <string>

namespace rt {

// Where the internal-failure log goes and the info line it carries (set by ERRORSYS).
void set_internal_failure_log(std::string path, std::string info_text);
const std::string& internal_failure_log_path();

[[noreturn]] void unrecoverable_error(int number, const std::string& text);

}  // namespace rt
