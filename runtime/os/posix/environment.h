// Environment values as the tool's 8-bit texts.
#pragma once

#include <string>
#include <string_view>

namespace os::posix {

// An environment value in the runtime's code page, as Windows hands its environment to
// an 8-bit program. The environment of a Linux session is UTF-8: each character goes to
// the code page's byte for it, and one the code page lacks, or a byte that is no UTF-8,
// becomes "?". ASCII passes unchanged.
std::string environment_text(std::string_view value);

}  // namespace os::posix
