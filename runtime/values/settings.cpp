/*
 * Keeps one process-wide table of settings keyed by the set_id numbers, filled with start values
 * on first use, plus the century flag. SET reads a copy or replaces a value under its kind rules,
 * and writing the date format recomputes the century, which set_century can still change
 * afterwards. The typed readers fall back to false, "" or 0 when a setting is missing or of
 * another kind.
 */
#include "runtime/values/settings.h"

#include <map>

#include "runtime/text/ascii.h"

namespace rt {

namespace {

struct State {
  std::map<int, Value> values;
  // Starts off, matching the start format "mm/dd/yy", whose run of y is two letters.
  bool century = false;
};

std::map<int, Value> start_values() {
  using namespace set_id;
  return {
      {date_format, Value("mm/dd/yy")},
      {default_folder, Value("")},
      {exclusive, Value(true)},
      {deleted, Value(false)},
      {autoshare, Value(0)},
      {hardcommit, Value(true)},
      {dbflockscheme, Value(0)},
      {defextensions, Value(true)},
      {exact, Value(false)},
      {fixed, Value(false)},
      {decimals, Value(2)},
      {epoch, Value(1900)},
      {path, Value("")},
      {softseek, Value(false)},
      {unique, Value(false)},
      {alternate, Value(false)},
      {altfile, Value("")},
      {extra, Value(false)},
      {extrafile, Value("")},
      {margin, Value(0)},
      {printer, Value(false)},
      {printfile, Value("")},
      {debug, Value(false)},
      {optimize, Value(true)},
      {autopen, Value(true)},
      {autorder, Value(0)},
      {mfileext, Value("")},
      {mblocksize, Value(64)},
      {language, Value("EN")},
      {idlerepeat, Value(true)},
      {filecase, Value(0)},
      {dircase, Value(0)},
      {dirseparator, Value("\\")},
      {eol, Value("\r\n")},
      {trimfilename, Value(false)},
      {forceopt, Value(false)},
      {delimiters, Value(false)},
      {delimchars, Value("::")},
      {errorlog, Value("")},
  };
}

State& state() {
  // A function-local static is built on the first call, so no setting is read before its start
  // values are in.
  static State instance{start_values(), false};
  return instance;
}

// The century setting follows the date format: on when its first run of "y" is longer
// than three letters.
bool century_of(const std::string& format) {
  // "dd.mm.yyyy" gives a run of 4, so on; "yy.mm.dd" gives 2, so off.
  std::size_t i = 0;
  while (i < format.size() && format[i] != 'y' && format[i] != 'Y') ++i;
  std::size_t run = 0;
  while (i + run < format.size() && (format[i + run] == 'y' || format[i + run] == 'Y')) ++run;
  return run > 3;
}

}  // namespace

Value SET(int setting) {
  auto found = state().values.find(setting);
  // Returns a copy; the table is left as it is.
  return found == state().values.end() ? Value() : found->second;
}

Value SET(int setting, const Value& value) {
  auto found = state().values.find(setting);
  // Only numbers already in the table can be set; an unknown one is not added and gives NIL.
  if (found == state().values.end()) return Value();
  Value previous = found->second;
  if (previous.is_logical()) {
    if (value.is_logical()) {
      found->second = value;
    } else if (value.is_text()) {
      // Only the prefix is tested, so "ON" and "On" both turn the setting on.
      if (starts_with_ignoring_case(value.text(), "on"))
        found->second = Value(true);
      else if (starts_with_ignoring_case(value.text(), "off"))
        found->second = Value(false);
    }
  } else if (previous.is_text() ? value.is_text() : value.is_number()) {
    found->second = value;
    // The century follows a date format only when it is set through here.
    if (setting == set_id::date_format) state().century = century_of(value.text());
  }
  return previous;
}

bool SETCENTURY() { return state().century; }
void set_century(bool on) { state().century = on; }

bool setting_on(int setting) {
  // Read in place: the engine asks at every skip.
  auto found = state().values.find(setting);
  // A missing or non-logical setting reads as off.
  return found != state().values.end() && found->second.is_logical() && found->second.logical();
}

std::string setting_text(int setting) {
  Value value = SET(setting);
  return value.is_text() ? value.text() : std::string();
}

long long setting_number(int setting) {
  Value value = SET(setting);
  // A fractional number is cut to its whole part by as_int.
  return value.is_number() ? value.number().as_int() : 0;
}

}  // namespace rt
