// A strict reader of JSON text (RFC 8259), for the machine-readable answers of programs
// the layer asks. Anything that is not one well-formed value, with nothing but blank
// space around it, is refused whole: a half-understood answer is no answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os::posix::json {

struct Member;

struct Value {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  std::string text;  // a string's characters (UTF-8), or a number as it was written
  std::vector<Value> items;
  // A vector of an incomplete element type is allowed; a pair of one is not, so the
  // members are a struct declared ahead and completed below.
  std::vector<Member> members;

  // The member of an object with that name; nullptr when it is missing or this is no
  // object.
  const Value* member(std::string_view name) const;
  // A number written as a whole number that fits 64 bits unsigned.
  std::optional<std::uint64_t> whole_number() const;
};

struct Member {
  std::string name;
  Value value;
};

// Nullopt for anything but one well-formed value; nesting deeper than 64 levels is
// refused too.
std::optional<Value> parse(std::string_view text);

}  // namespace os::posix::json
