// Entry names as paths: split into components, with the hazards any extraction must
// weigh. Which hazards refuse an archive is the extracting caller's decision (what its
// file system can hold, which folders it may write); this only finds them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zip {

enum NameHazard : unsigned {
  hazard_empty = 1u << 0,            // no name at all, or only "/"
  hazard_absolute = 1u << 1,         // begins with "/" (or "//server")
  hazard_drive = 1u << 2,            // begins with a drive letter and ":" ("C:", "c:x")
  hazard_dot_dot = 1u << 3,          // a ".." component: climbs out of the target
  hazard_dot = 1u << 4,              // a "." component
  hazard_empty_component = 1u << 5,  // "a//b"
  hazard_backslash = 1u << 6,        // "\", a separator on Windows
  hazard_control = 1u << 7,          // a byte 0x01-0x1F or 0x7F
  hazard_nul = 1u << 8,              // a zero byte, which ends a name for the system
  hazard_not_utf8 = 1u << 9,         // invalid UTF-8, or bytes above 0x7F in a name not marked UTF-8
};

struct NameCheck {
  std::vector<std::string> components;  // the name split at "/", a folder's trailing "/" dropped
  bool folder = false;                  // the name ends with "/"
  unsigned hazards = 0;                 // NameHazard bits
};

// Splits a raw entry name; `utf8` is the entry's UTF-8 flag (general purpose bit 11).
NameCheck check_name(std::string_view raw, bool utf8);

// Hazard bits as words ("absolute, ..") for messages.
std::string hazard_names(unsigned hazards);

}  // namespace zip
