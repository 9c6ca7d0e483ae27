/*
 * Parses JSON text by recursive descent: parse builds a Reader over the text, and document reads
 * one value, then demands that only blank space remains. Each read_ method starts at the cursor
 * at_ and moves it past what it accepts. At the first byte it cannot accept, it returns false, and
 * the whole parse becomes nullopt with no backtracking. Objects and arrays recurse through
 * read_value one depth deeper. Numbers are kept as written, and whole_number converts them on
 * request.
 */
#include "runtime/os/posix/json.h"

#include "runtime/text/codepage.h"

namespace os::posix::json {

namespace {

// The top value has depth 0, so a value inside 65 enclosing arrays or objects is refused.
constexpr int deepest_nesting = 64;

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Value> document() {
    Value value;
    skip_blank();
    if (!read_value(value, 0)) return std::nullopt;
    skip_blank();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool more() const { return at_ < text_.size(); }
  char peek() const { return more() ? text_[at_] : '\0'; }

  void skip_blank() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  bool take(char expected) {
    if (peek() != expected || !more()) return false;
    ++at_;
    return true;
  }

  // substr stops at the end of the text, so a word cut short there simply compares unequal.
  bool take_word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool read_value(Value& value, int depth) {
    if (depth > deepest_nesting) return false;
    switch (peek()) {
      case '{':
        return read_object(value, depth);
      case '[':
        return read_array(value, depth);
      case '"':
        value.kind = Value::Kind::string;
        return read_string(value.text);
      case 't':
        value.kind = Value::Kind::boolean;
        value.boolean = true;
        return take_word("true");
      case 'f':
        value.kind = Value::Kind::boolean;
        return take_word("false");
      case 'n':
        // kind stays null, the default of the fresh Value that every caller passes in.
        return take_word("null");
      default:
        // Any other first byte is tried as a number; read_number fails at once unless it sees '-'
        // or a digit, and that also covers the end of the text.
        value.kind = Value::Kind::number;
        return read_number(value.text);
    }
  }

  bool read_object(Value& value, int depth) {
    value.kind = Value::Kind::object;
    ++at_;
    skip_blank();
    if (take('}')) return true;
    for (;;) {
      Member member;
      skip_blank();
      // The name must be a string, and the quote is checked here because read_string steps past
      // its first byte unchecked.
      if (peek() != '"' || !read_string(member.name)) return false;
      skip_blank();
      if (!take(':')) return false;
      skip_blank();
      if (!read_value(member.value, depth + 1)) return false;
      value.members.push_back(std::move(member));
      skip_blank();
      if (take('}')) return true;
      if (!take(',')) return false;
    }
  }

  bool read_array(Value& value, int depth) {
    value.kind = Value::Kind::array;
    ++at_;
    skip_blank();
    if (take(']')) return true;
    for (;;) {
      Value item;
      skip_blank();
      if (!read_value(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      skip_blank();
      if (take(']')) return true;
      if (!take(',')) return false;
    }
  }

  bool digits() {
    const std::size_t first = at_;
    while (more() && peek() >= '0' && peek() <= '9') ++at_;
    return at_ > first;
  }

  bool read_number(std::string& written) {
    const std::size_t first = at_;
    take('-');
    if (take('0')) {
      // After '0' another digit is refused: "01" fails, while "0" and "0.5" pass.
      if (peek() >= '0' && peek() <= '9') return false;  // no leading zeros
    } else if (!digits()) {
      return false;
    }
    // A '.' needs digits after it, so "1." fails.
    if (take('.') && !digits()) return false;
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    // The kept text is exactly the span read, sign and exponent included: "-0.5e+3" stays
    // "-0.5e+3".
    written.assign(text_.substr(first, at_ - first));
    return true;
  }

  bool read_hex4(unsigned& unit) {
    // Checked first so the four reads below never run past the end of the text.
    if (text_.size() - at_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // A \u escape, with the second half of a surrogate pair when the first one asks for it.
  bool read_unicode_escape(std::string& out) {
    unsigned unit = 0;
    if (!read_hex4(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a second half alone
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      unsigned low = 0;
      if (!take_word("\\u") || !read_hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      // Joins the pair into one code point: D83D then DE00 give 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    rt::append_utf8(out, unit);
    return true;
  }

  bool read_escape(std::string& out) {
    if (!more()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        return read_unicode_escape(out);
      default:
        return false;
    }
  }

  // Bytes of 0x80 and above pass as they are: a file name the server reports is kept
  // byte for byte, whatever its encoding.
  bool read_string(std::string& out) {
    ++at_;
    while (more()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Raw control bytes, tab and newline among them, are refused inside a string; only their
      // escapes are accepted.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
      } else if (!read_escape(out)) {
        return false;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// Searches in written order, so when names repeat the first member wins.
const Value* Value::member(std::string_view name) const {
  if (kind != Kind::object) return nullptr;
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

std::optional<std::uint64_t> Value::whole_number() const {
  // Only plain digits pass, so a sign, fraction or exponent gives nullopt. More than 20 digits
  // cannot fit, since 2^64-1 has 20.
  if (kind != Kind::number || text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Refuses before multiplying when number*10 + digit would exceed UINT64_MAX. For
    // "18446744073709551616", the last step has number 1844674407370955161, above (UINT64_MAX - 6)
    // / 10 = 1844674407370955160.
    if (number > (UINT64_MAX - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

std::optional<Value> parse(std::string_view text) { return Reader(text).document(); }

}  // namespace os::posix::json
