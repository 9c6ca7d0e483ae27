// What the archive writer and reader report: a value, or a failure that names its reason,
// the entry at fault (when one is) and, for the file system's refusals, the Windows code.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "runtime/os/os.h"

namespace zip {

enum class Problem {
  io,  // the file system refused a read, write, flush or rename: see code
  // What the writer refuses from its caller.
  invalid_name,         // empty, absolute, "." or "..", an empty component, "\" or bad UTF-8
  duplicate_name,       // a second entry of the same name
  source_changed,       // a source gave more or fewer bytes than it said it held
  verification_failed,  // the archive read back is not what was written
  // What the reader refuses in an archive.
  not_an_archive,  // no end of central directory record where one must be
  multi_disk,      // split over several files ("disks")
  encrypted,
  unsupported_method,   // neither stored nor deflated
  unsupported_feature,  // flag bits this reader does not know (patched data, ...)
  malformed,            // a record that does not parse, or lies beyond its space
  headers_disagree,     // a local header says other than the central directory
  overlapping_entries,
  too_many_entries,
  too_large,       // the central directory or a name beyond the reader's limits
  ratio_too_high,  // more inflated bytes declared than deflate can give real data
  size_exceeded,   // an entry inflated past its declared size
  size_short,      // an entry's data ended before its declared size
  bad_data,        // the compressed data is not a deflate stream of its own length
  crc_mismatch,
};

// A short English name of the problem, for logs and tests ("encrypted", "multi-disk").
const char* problem_name(Problem problem);

struct Failure {
  Problem problem = Problem::io;
  os::WinCode code = os::code::ok;  // the file system's code for io; 0 otherwise
  std::string entry;                // the entry's name as stored, when one entry is at fault
  std::string detail;               // what was found ("method 12"), when it helps

  // "problem: detail (entry) [code]" with the parts that are known.
  std::string describe() const;
};

inline Failure io_failure(os::WinCode code, std::string entry = std::string()) {
  return Failure{Problem::io, code, std::move(entry), std::string()};
}

template <class T>
class Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}            // NOLINT: implicit on purpose
  Outcome(Failure failure) : state_(std::move(failure)) {}  // NOLINT: implicit on purpose

  bool ok() const { return std::holds_alternative<T>(state_); }
  const Failure& failure() const { return std::get<Failure>(state_); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, Failure> state_;
};

// The outcome of an operation that gives nothing but success.
struct Done {};
using Status = Outcome<Done>;
inline const Status done = Done{};

}  // namespace zip
