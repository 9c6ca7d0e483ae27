// The run-time error record, its generic codes, and the launch that hands a record to
// the one installed error handler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/values/value.h"

namespace rt {

// Bits of the record's flags word.
namespace can {
inline constexpr unsigned retry = 1;
inline constexpr unsigned substitute = 2;
inline constexpr unsigned fall_back = 4;  // "default": the raiser's own failure behaviour
}  // namespace can

// The generic description of a generic code ("" for unused codes).
std::string generic_description(int gencode);

// An error record. Readers have the field's name; the assignment forms (spelled with a
// leading underscore in the system) are the one-argument overloads and return the value
// given. A value of the wrong type leaves a logical, text or array field unchanged; a
// non-number given to a numeric field raises a substitutable argument error and stores
// the number the handler substitutes.
class ERROR_ {
 public:
  const Value& ARGS() const { return args_; }
  bool CANDEFAULT() const { return (flags_ & can::fall_back) != 0; }
  bool CANRETRY() const { return (flags_ & can::retry) != 0; }
  bool CANSUBSTITUTE() const { return (flags_ & can::substitute) != 0; }
  const Value& CARGO() const { return cargo_; }
  const std::string& DESCRIPTION() const { return description_; }
  const std::string& FILENAME() const { return filename_; }
  long long GENCODE() const { return gencode_; }
  const std::string& OPERATION() const { return operation_; }
  long long OSCODE() const { return oscode_; }
  std::uint16_t SEVERITY() const { return severity_; }
  long long SUBCODE() const { return subcode_; }
  const std::string& SUBSYSTEM() const { return subsystem_; }
  std::uint16_t TRIES() const { return tries_; }

  Value ARGS(const Value& value);
  Value CANDEFAULT(const Value& value);
  Value CANRETRY(const Value& value);
  Value CANSUBSTITUTE(const Value& value);
  Value CARGO(const Value& value);
  Value DESCRIPTION(const Value& value);
  Value FILENAME(const Value& value);
  Value GENCODE(const Value& value);  // also replaces DESCRIPTION with the generic one
  Value OPERATION(const Value& value);
  Value OSCODE(const Value& value);
  Value SEVERITY(const Value& value);
  Value SUBCODE(const Value& value);
  Value SUBSYSTEM(const Value& value);
  Value TRIES(const Value& value);

  unsigned flags() const { return flags_; }
  void count_try() { ++tries_; }

 private:
  Value set_flag(unsigned bit, const Value& value);
  Value set_text(std::string& field, const Value& value);
  Value set_number(long long& field, const Value& value, bool sixteen_bits = false);

  Value cargo_;
  Value args_;
  unsigned flags_ = 0;
  std::string description_;
  std::string filename_;
  long long gencode_ = 0;
  std::string operation_;
  long long oscode_ = 0;
  long long severity_ = 0;
  long long subcode_ = 0;
  std::string subsystem_;
  long long tries_ = 0;
};

// A new record: every field empty.
ERROR_ ERRORNEW();

// What a raiser fills in; a missing description becomes the generic one.
struct ErrorFields {
  long long gencode = 0;
  long long subcode = 0;
  std::string subsystem;
  long long oscode = 0;
  std::string filename;
  std::string operation;
  std::string description;
  unsigned flags = 0;
  int severity = 2;
  Value args;
};
ERROR_ make_error(const ErrorFields& fields);

using ErrorHandler = std::function<Value(ERROR_&)>;
// The installed handler; the second form installs a new one and returns the previous.
ErrorHandler ERRORBLOCK();
ErrorHandler ERRORBLOCK(ErrorHandler handler);

enum class Outcome { fall_back = 0, retry = 1, abandon = 65535 };

// Ordinary launch: the handler's answer must be a logical the record allows.
Outcome launch(ERROR_& error);
// Substitute launch: the handler's answer is the failed operation's result.
Value launch_substitute(ERROR_& error);
// Raise from the fields: fill, launch, return the outcome.
Outcome raise(const ErrorFields& fields);

// Asks the launch in progress to abandon (break) its operation.
void request_break();
// The operating-system code of the most recent error launched.
long long last_launched_oscode();
// The nesting depth of handler calls in progress (0 to 8).
int handler_depth();

// The network-error flag that NETERR reads.
bool network_error();
void set_network_error(bool on);

}  // namespace rt
