/*
 * Turns the engine's error descriptions into runtime error fields and raises them through
 * rt::raise, returning the handler's outcome. Driver errors use the driver's name as subsystem;
 * work-area and argument errors use DBCMD.
 */
#include "engine/errors.h"

namespace engine {

long long driver_gencode(long long subcode) {
  switch (subcode) {
    case sub::open:
      return 21;
    case sub::create:
      return 20;
    case sub::read:
      return 23;
    case sub::write:
      return 24;
    case sub::corruption:
      return 32;
    case sub::data_type:
      return 33;
    case sub::data_width:
      return 34;
    case sub::lock_required:
      return 38;
    case sub::exclusive_required:
      return 37;
    case sub::append_lock:
      return 40;
    case sub::write_not_allowed:
      return 39;
    case sub::lock_failure:
      return 41;
    default:
      return 30;
  }
}

rt::Outcome raise_driver_error(const std::string& driver, const DriverError& error) {
  rt::ErrorFields fields;
  // A nonzero gencode from the caller wins over the subcode table; with gencode 0 a data_width
  // subcode is raised with generic code 34.
  fields.gencode = error.gencode != 0 ? error.gencode : driver_gencode(error.subcode);
  fields.subcode = error.subcode;
  fields.subsystem = driver;
  fields.oscode = error.oscode;
  fields.filename = error.filename;
  fields.operation = error.operation;
  fields.flags = error.flags;
  return rt::raise(fields);
}

void raise_not_in_use(const char* operation) { rt::raise({35, 2001, "DBCMD", 0, "", operation}); }

void raise_argument_error(long long subcode, const char* operation) {
  rt::raise({1, subcode, "DBCMD", 0, "", operation});
}

long long reported_open_code(long long oscode) {
  // All three of these codes report 32 directly; every other code passes through unchanged.
  if (oscode == 183 || oscode == 1314 || oscode == 5) return 32;
  return oscode;
}

}  // namespace engine
