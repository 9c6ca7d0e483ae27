// How a spelled name finds an entry of a folder, the same on every platform: the suite's
// programs spell one name in any letter case, as Windows lets them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/os/os.h"

namespace os {

// The next name of a folder's listing, valid until the next call; nullopt after the last.
using NextName = std::function<std::optional<std::string_view>()>;

// The name of the one entry equal to `spelled` with ASCII letters folded, from the names
// `next_name` gives: 2 when there is none, 123 as soon as a second one shows, even when
// one of them matches exactly (two spellings of one name must never reach two entries).
Result<std::string> find_folded(std::string_view spelled, const NextName& next_name);

}  // namespace os
