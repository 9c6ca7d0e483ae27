/*
 * Inspects a raw entry name and reports, as a bit set, each hazard it carries for extraction,
 * splitting it into slash-separated components along the way. Byte checks run first, then the
 * drive-letter and leading-slash prefixes, then a trailing slash that marks a folder, then a check
 * of each component. hazard_names turns the bit set into readable text.
 */
#include "runtime/zip/names.h"

#include <cstdint>

#include "runtime/text/codepage.h"

namespace zip {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

unsigned byte_hazards(std::string_view raw, bool utf8) {
  unsigned hazards = 0;
  bool high = false;
  for (char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) hazards |= hazard_nul;
    if ((byte > 0 && byte < 0x20) || byte == 0x7F) hazards |= hazard_control;
    if (byte == '\\') hazards |= hazard_backslash;
    if (byte >= 0x80) high = true;
  }
  // Without the flag the name is in IBM code page 437, which no file system here takes
  // as it stands.
  if (high && (!utf8 || !rt::is_utf8(raw))) hazards |= hazard_not_utf8;
  return hazards;
}

unsigned component_hazards(const std::string& component) {
  // An empty component comes from doubled slashes; for example, "a//b" gives "a", "" and "b".
  if (component.empty()) return hazard_empty_component;
  if (component == "..") return hazard_dot_dot;
  if (component == ".") return hazard_dot;
  return 0;
}

}  // namespace

NameCheck check_name(std::string_view raw, bool utf8) {
  NameCheck check;
  check.hazards = byte_hazards(raw, utf8);
  // The drive prefix is flagged but not removed, so "C:" stays in the first component.
  if (raw.size() >= 2 && is_letter(raw[0]) && raw[1] == ':') check.hazards |= hazard_drive;
  std::string_view rest = raw;
  if (!rest.empty() && rest.front() == '/') {
    check.hazards |= hazard_absolute;
    // All leading slashes are dropped, so "//a" gives the single component "a", and a name made
    // only of slashes becomes empty.
    rest.remove_prefix(rest.find_first_not_of('/') == std::string_view::npos ? rest.size()
                                                                             : rest.find_first_not_of('/'));
  }
  if (!rest.empty() && rest.back() == '/') {
    check.folder = true;
    // Only one trailing slash is removed, so "a//" keeps an empty last component and is flagged
    // for it.
    rest.remove_suffix(1);
  }
  if (rest.empty()) {
    check.hazards |= hazard_empty;
    return check;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = rest.find('/', start);
    check.components.emplace_back(
        rest.substr(start, slash == std::string_view::npos ? slash : slash - start));
    check.hazards |= component_hazards(check.components.back());
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return check;
}

std::string hazard_names(unsigned hazards) {
  static constexpr struct {
    unsigned bit;
    const char* name;
  } names[] = {{hazard_empty, "empty"},         {hazard_absolute, "absolute"},
               {hazard_drive, "drive letter"},  {hazard_dot_dot, "\"..\""},
               {hazard_dot, "\".\""},           {hazard_empty_component, "empty component"},
               {hazard_backslash, "backslash"}, {hazard_control, "control byte"},
               {hazard_nul, "zero byte"},       {hazard_not_utf8, "not UTF-8"}};
  std::string text;
  for (const auto& named : names) {
    // Names follow the table's order, joined by ", ". Bits not in the table are ignored, and a set
    // with no known bits gives an empty string.
    if ((hazards & named.bit) == 0) continue;
    if (!text.empty()) text += ", ";
    text += named.name;
  }
  return text;
}

}  // namespace zip
