// ASCII letter case and blank space, as the system compares names: aliases, field
// names, driver, window and control names, file names, answers. Only the letters a to
// z and A to Z change case; other bytes (Windows-1250 letters among them) stay.
#pragma once

#include <string>
#include <string_view>

namespace rt {

constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);

bool equal_ignoring_case(std::string_view a, std::string_view b);
// Negative, zero or positive as a sorts before, with or after b when ASCII letters are
// compared as capitals. Allocates nothing: listings sort thousands of names.
int compare_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

// Blank, tab, carriage return or line feed.
constexpr bool is_blank_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// text without blank space at either end.
std::string_view trim_blank_space(std::string_view text);

}  // namespace rt
