/*
 * Turns a Failure into readable text: problem_name gives each Problem a short English phrase, and
 * Failure::describe builds on it, adding the detail, the entry's name and the file system's code
 * only when each is present.
 */
#include "runtime/zip/outcome.h"

namespace zip {

const char* problem_name(Problem problem) {
  switch (problem) {
    case Problem::io:
      return "input/output error";
    case Problem::invalid_name:
      return "invalid name";
    case Problem::duplicate_name:
      return "duplicate name";
    case Problem::source_changed:
      return "source changed";
    case Problem::verification_failed:
      return "verification failed";
    case Problem::not_an_archive:
      return "not a ZIP archive";
    case Problem::multi_disk:
      return "multi-disk archive";
    case Problem::encrypted:
      return "encrypted";
    case Problem::unsupported_method:
      return "unsupported method";
    case Problem::unsupported_feature:
      return "unsupported feature";
    case Problem::malformed:
      return "malformed";
    case Problem::headers_disagree:
      return "local header disagrees with central directory";
    case Problem::overlapping_entries:
      return "overlapping entries";
    case Problem::too_many_entries:
      return "too many entries";
    case Problem::too_large:
      return "too large";
    case Problem::ratio_too_high:
      return "compression ratio too high";
    case Problem::size_exceeded:
      return "larger than declared";
    case Problem::size_short:
      return "shorter than declared";
    case Problem::bad_data:
      return "bad compressed data";
    case Problem::crc_mismatch:
      return "CRC mismatch";
  }
  // The switch names every enumerator and has no default, so only a value cast from outside the
  // enum reaches this fallback.
  return "unknown problem";
}

// Example: an unsupported_method failure with detail "method 12", entry "a.txt" and code ok gives
// "unsupported method: method 12 (a.txt)"; an io failure with code 5 and no entry gives
// "input/output error [5]".
std::string Failure::describe() const {
  std::string text = problem_name(problem);
  if (!detail.empty()) text += ": " + detail;
  if (!entry.empty()) text += " (" + entry + ")";
  if (code != os::code::ok) text += " [" + std::to_string(code) + "]";
  return text;
}

}  // namespace zip
