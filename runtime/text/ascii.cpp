/*
 * Applies the header's per-character ASCII case maps to whole strings and builds case-blind
 * comparison and trimming on them.
 */
#include "runtime/text/ascii.h"

namespace rt {

std::string ascii_upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ascii_upper(c);
  return result;
}

std::string ascii_lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ascii_lower(c);
  return result;
}

// Sizes that differ settle it at once, since each letter maps to exactly one byte.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Names are mostly written as they were defined; one compare of the bytes settles it.
  if (a == b) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

int compare_ignoring_case(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    // Unsigned bytes sort 0x80 and up after all ASCII; "abc" against "ABD" meets C and D and gives
    // -1.
    const auto x = static_cast<unsigned char>(ascii_upper(a[i]));
    const auto y = static_cast<unsigned char>(ascii_upper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // A prefix sorts first: "AB" before "abc".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

std::string_view trim_blank_space(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && is_blank_space(text[first])) ++first;
  while (last > first && is_blank_space(text[last - 1])) --last;
  // A view into text, not a copy; all-blank text gives an empty view.
  return text.substr(first, last - first);
}

}  // namespace rt
