// How the engine raises its errors: the driver's errors (subsystem the driver's name,
// generic code derived from the subcode), and the database functions' argument and
// work-area errors (subsystem "DBCMD"). Each returns the handler's answer.
#pragma once

#include <string>

#include "runtime/error/error.h"

namespace engine {

namespace sub {
inline constexpr long long open = 1001, create = 1004, read = 1010, write = 1011, corruption = 1012,
                           data_type = 1020, data_width = 1021, lock_required = 1022,
                           exclusive_required = 1023, append_lock = 1024, write_not_allowed = 1025,
                           lock_failure = 1038;
}  // namespace sub

// The driver's fixed mapping from subcode to generic code (30 for any other).
long long driver_gencode(long long subcode);

struct DriverError {
  long long subcode = 0;
  long long oscode = 0;
  std::string filename;
  std::string operation;
  unsigned flags = 0;
  long long gencode = 0;  // 0: derived from the subcode
};
rt::Outcome raise_driver_error(const std::string& driver, const DriverError& error);

// 35/2001 "Workarea not in use", nothing allowed.
void raise_not_in_use(const char* operation);
// Generic code 1 with a DBCMD subcode (1003, 1005, 1014, 1015), nothing allowed.
void raise_argument_error(long long subcode, const char* operation);

// The open failure code as callers see it: 183 and 1314 read as 5, and 5 as 32.
long long reported_open_code(long long oscode);

}  // namespace engine
