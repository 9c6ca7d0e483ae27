// The runtime settings the routines read, with their start values. SET(k) reads a
// setting and SET(k, v) changes it, returning the value it had before.
#pragma once

#include <string>

#include "runtime/values/value.h"

namespace rt {

// Setting numbers. The numbers the tool itself passes to SET are fixed by the system;
// the others only label the settings that the fatal error report lists.
namespace set_id {
inline constexpr int date_format = 4;
inline constexpr int default_folder = 7;
inline constexpr int exclusive = 8;
inline constexpr int deleted = 11;
inline constexpr int autoshare = 47;
inline constexpr int hardcommit = 106;
inline constexpr int dbflockscheme = 108;
inline constexpr int defextensions = 109;
// Settings with no effect in this system, listed by the fatal error report.
inline constexpr int exact = 1001, fixed = 1002, decimals = 1003, epoch = 1005, path = 1006, softseek = 1009,
                     unique = 1010, alternate = 1018, altfile = 1019, extra = 1020, extrafile = 1021,
                     margin = 1025, printer = 1023, printfile = 1024, debug = 1031, optimize = 1044,
                     autopen = 1045, autorder = 1046, mfileext = 1049, mblocksize = 1050, language = 1100,
                     idlerepeat = 1101, filecase = 1102, dircase = 1103, dirseparator = 1104, eol = 1105,
                     trimfilename = 1107, forceopt = 1110, delimiters = 1111, delimchars = 1112,
                     errorlog = 1113;
}  // namespace set_id

// SET(k): the current value of setting k (NIL for an unknown number).
Value SET(int setting);
// SET(k, v): the value before the call; setting k becomes v. A logical setting takes a
// logical or a text starting with "on" or "off" (any case); other texts change nothing.
// Setting the date format also sets the century setting from its first run of "y".
Value SET(int setting, const Value& value);

// The century setting (four-digit years in the date format).
bool SETCENTURY();
void set_century(bool on);

// Typed reads for the engine and the report.
bool setting_on(int setting);
std::string setting_text(int setting);
long long setting_number(int setting);

}  // namespace rt
