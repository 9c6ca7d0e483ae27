// The text form of a value where a widget shows one: box messages and grid cells.
#pragma once

#include <string>

#include "runtime/values/value.h"

namespace ui::core {

// A text as it is; a number in decimal without blanks; a logical ".T." or ".F."; a
// date through the date format; NIL "NIL"; an array the texts of its elements joined
// without separator.
std::string value_text(const rt::Value& value);

}  // namespace ui::core
