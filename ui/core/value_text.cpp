/*
 * Tests the value's type in turn and returns its text form; arrays recurse, so a nested array
 * flattens, e.g. {"a", {1, .T.}} gives "a1.T.".
 */
#include "ui/core/value_text.h"

#include "runtime/values/routines.h"

namespace ui::core {

std::string value_text(const rt::Value& value) {
  if (value.is_text()) return value.text();
  if (value.is_number()) return rt::number_text(value.number());
  if (value.is_logical()) return value.logical() ? ".T." : ".F.";
  if (value.is_date()) return rt::DTOC(value.date());
  if (value.is_array()) {
    std::string joined;
    for (const rt::Value& element : value.array()) joined += value_text(element);
    return joined;
  }
  return "NIL";
}

}  // namespace ui::core
