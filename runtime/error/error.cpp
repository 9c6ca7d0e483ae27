/*
 * Holds the error record's setters, the per-thread handler state, and the launches that pass a
 * record to the installed handler. raise builds a record with make_error and hands it to launch.
 * Both launch and launch_substitute go through call_handler, which counts nesting depth, notes the
 * OS code and bumps TRIES for retryable records before it calls the handler. Once the handler
 * returns, a pending break request wins over its answer; otherwise an answer the record's flags
 * don't allow ends the process as unrecoverable error 9001. The numeric setters themselves launch
 * a substitutable argument error when they are handed a non-number.
 */
#include "runtime/error/error.h"

#include <iterator>

#include "runtime/error/unrecoverable.h"

namespace rt {

namespace {

// Indexed by generic code, so entry 5 is "Zero divisor" and generic_description(5) returns it.
// Blank entries are codes with no description of their own.
constexpr const char* descriptions[] = {"Unknown error",
                                        "Argument error",
                                        "Bound error",
                                        "String overflow",
                                        "Numeric overflow",
                                        "Zero divisor",
                                        "Numeric error",
                                        "Syntax error",
                                        "Operation too complex",
                                        "",
                                        "",
                                        "Memory low",
                                        "Undefined function",
                                        "No exported method",
                                        "Variable does not exist",
                                        "Alias does not exist",
                                        "No exported variable",
                                        "Illegal characters in alias",
                                        "Alias already in use",
                                        "",
                                        "Create error",
                                        "Open error",
                                        "Close error",
                                        "Read error",
                                        "Write error",
                                        "Print error",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "Operation not supported",
                                        "Limit exceeded",
                                        "Corruption detected",
                                        "Data type error",
                                        "Data width error",
                                        "Workarea not in use",
                                        "Workarea not indexed",
                                        "Exclusive required",
                                        "Lock required",
                                        "Write not allowed",
                                        "Append lock failed",
                                        "Lock Failure",
                                        "",
                                        "",
                                        "",
                                        "Object destructor failure",
                                        "array access",
                                        "array assign",
                                        "array dimension",
                                        "not an array",
                                        "conditional"};

// Handlers may raise errors and so nest; once this many calls are in progress, the next call is
// unrecoverable error 9003, which keeps depth within 0 to 8.
constexpr int deepest_nesting = 8;

// Thread-local, so each thread has its own handler, depth, break request and network-error flag,
// and ERRORBLOCK on one thread leaves the others unchanged.
struct HandlerState {
  ErrorHandler handler;
  int depth = 0;
  // Set by every launch before the handler runs, so last_launched_oscode already reports it from
  // inside the handler.
  long long last_oscode = 0;
  // Set by request_break and consumed once, by the next launch that returns from its handler.
  bool break_requested = false;
  bool network_error = false;
};

thread_local HandlerState handler_state;

// Calls the handler one level deeper; the unrecoverable cases end the process.
Value call_handler(ERROR_& error) {
  // Both checks run before depth is raised, so neither unrecoverable exit leaves the counter
  // changed.
  if (!handler_state.handler) unrecoverable_error(9002, "No ERRORBLOCK() for error");
  if (handler_state.depth >= deepest_nesting)
    unrecoverable_error(9003, "Too many recursive error handler calls");
  ++handler_state.depth;
  handler_state.last_oscode = error.OSCODE();
  // When the same record is launched again after a retry, TRIES grows by one per call; a fresh
  // record from raise starts at 0 and so shows 1 to its handler.
  if (error.CANRETRY()) error.count_try();
  // The destructor lowers depth whether the handler returns or throws, so depth never stays raised
  // after the call.
  struct Leave {
    ~Leave() { --handler_state.depth; }
  } leave;
  // A copy, so a handler that installs another one with ERRORBLOCK while it runs does not destroy
  // the function being called.
  ErrorHandler handler = handler_state.handler;
  return handler(error);
}

// Reads and clears in one step, so a break request affects only the launch that finishes next.
bool take_break_request() {
  const bool requested = handler_state.break_requested;
  handler_state.break_requested = false;
  return requested;
}

}  // namespace

std::string generic_description(int gencode) {
  // Negative codes and codes of 51 or more fall outside the table and give an empty text.
  if (gencode < 0 || gencode >= static_cast<int>(std::size(descriptions))) return std::string();
  return descriptions[gencode];
}

Value ERROR_::set_flag(unsigned bit, const Value& value) {
  // A non-logical value is ignored, and the bit keeps its previous state.
  if (value.is_logical()) flags_ = value.logical() ? (flags_ | bit) : (flags_ & ~bit);
  return value;
}

Value ERROR_::set_text(std::string& field, const Value& value) {
  if (value.is_text()) field = value.text();
  return value;
}

// A non-number raises generic code 1 (argument error), subcode 1099, as substitutable. The
// handler's answer is stored only when it is numeric; otherwise the field keeps its old value.
// With sixteen_bits the field wraps into 0 to 65535, so -1 becomes 65535 and 70000 becomes 4464.
Value ERROR_::set_number(long long& field, const Value& value, bool sixteen_bits) {
  if (value.is_number()) {
    field = value.number().as_int();
  } else {
    ERROR_ argument = make_error({1, 1099, "BASE", 0, "", "", "", can::substitute});
    argument.ARGS(Array{value});
    Value substitute = launch_substitute(argument);
    if (substitute.is_number()) field = substitute.number().as_int();
  }
  if (sixteen_bits) field = static_cast<std::uint16_t>(field);
  // Returns the value passed in, not the substitute or the wrapped number.
  return value;
}

Value ERROR_::ARGS(const Value& value) {
  // Only an array or NIL replaces ARGS; a value of any other type leaves it as it was.
  if (value.is_array() || value.is_nil()) args_ = value;
  return value;
}
Value ERROR_::CANDEFAULT(const Value& value) { return set_flag(can::fall_back, value); }
Value ERROR_::CANRETRY(const Value& value) { return set_flag(can::retry, value); }
Value ERROR_::CANSUBSTITUTE(const Value& value) { return set_flag(can::substitute, value); }
Value ERROR_::CARGO(const Value& value) {
  cargo_ = value;
  return value;
}
Value ERROR_::DESCRIPTION(const Value& value) { return set_text(description_, value); }
Value ERROR_::FILENAME(const Value& value) { return set_text(filename_, value); }
// The description is reset from the table on every GENCODE assignment, even a non-numeric one, so
// a custom DESCRIPTION has to be set after GENCODE.
Value ERROR_::GENCODE(const Value& value) {
  set_number(gencode_, value);
  description_ = generic_description(static_cast<int>(gencode_));
  return value;
}
Value ERROR_::OPERATION(const Value& value) { return set_text(operation_, value); }
Value ERROR_::OSCODE(const Value& value) { return set_number(oscode_, value); }
Value ERROR_::SEVERITY(const Value& value) { return set_number(severity_, value, true); }
Value ERROR_::SUBCODE(const Value& value) { return set_number(subcode_, value); }
Value ERROR_::SUBSYSTEM(const Value& value) { return set_text(subsystem_, value); }
Value ERROR_::TRIES(const Value& value) { return set_number(tries_, value, true); }

ERROR_ ERRORNEW() { return ERROR_(); }

// GENCODE goes first because it overwrites the description; a non-empty fields.description then
// replaces the generic text. Each of the three flags is set from its own bit, so any other bits in
// fields.flags are dropped.
ERROR_ make_error(const ErrorFields& fields) {
  ERROR_ error;
  error.GENCODE(Value(Number::integer(fields.gencode)));
  if (!fields.description.empty()) error.DESCRIPTION(Value(fields.description));
  error.SUBCODE(Value(Number::integer(fields.subcode)));
  error.SUBSYSTEM(Value(fields.subsystem));
  error.OSCODE(Value(Number::integer(fields.oscode)));
  error.FILENAME(Value(fields.filename));
  error.OPERATION(Value(fields.operation));
  error.SEVERITY(Value(fields.severity));
  error.CANRETRY(Value((fields.flags & can::retry) != 0));
  error.CANSUBSTITUTE(Value((fields.flags & can::substitute) != 0));
  error.CANDEFAULT(Value((fields.flags & can::fall_back) != 0));
  error.ARGS(fields.args);
  return error;
}

ErrorHandler ERRORBLOCK() { return handler_state.handler; }

ErrorHandler ERRORBLOCK(ErrorHandler handler) {
  // The old handler is moved out before the new one goes in, so the caller gets back exactly the
  // previous handler, which is empty if none was installed.
  ErrorHandler previous = std::move(handler_state.handler);
  handler_state.handler = std::move(handler);
  return previous;
}

// A break request gives abandon. Otherwise a logical answer on a non-substitutable record gives
// retry for true when CANRETRY and fall_back for false when CANDEFAULT. Every other answer,
// including any answer to a substitutable record, ends in unrecoverable error 9001.
Outcome launch(ERROR_& error) {
  Value answer = call_handler(error);
  if (take_break_request()) return Outcome::abandon;
  if (answer.is_logical() && !error.CANSUBSTITUTE()) {
    if (answer.logical() && error.CANRETRY()) return Outcome::retry;
    if (!answer.logical() && error.CANDEFAULT()) return Outcome::fall_back;
  }
  unrecoverable_error(9001, "Error recovery failure");
}

// A break request returns NIL without checking the record; otherwise the answer is passed back
// unchecked, as long as the record allows substitution.
Value launch_substitute(ERROR_& error) {
  Value answer = call_handler(error);
  if (take_break_request()) return Value();
  if (!error.CANSUBSTITUTE()) unrecoverable_error(9001, "Error recovery failure");
  return answer;
}

Outcome raise(const ErrorFields& fields) {
  ERROR_ error = make_error(fields);
  return launch(error);
}

// Only sets the flag: it takes effect when the current launch's handler returns, and if no launch
// is in progress it stays pending for the next one.
void request_break() { handler_state.break_requested = true; }
long long last_launched_oscode() { return handler_state.last_oscode; }
int handler_depth() { return handler_state.depth; }
// No launch resets this flag; it changes only through set_network_error.
bool network_error() { return handler_state.network_error; }
void set_network_error(bool on) { handler_state.network_error = on; }

}  // namespace rt
