/*
 * Converts environment values from UTF-8 into the runtime's 8-bit code page. Pure ASCII is
 * returned as is. Otherwise an iconv converter to the code page's charset does the work, writing
 * "?" for each character it cannot convert. Without a converter, a byte-level pass keeps ASCII and
 * turns each other character into one "?".
 */
#include "runtime/os/posix/environment.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "runtime/text/codepage.h"

namespace os::posix {

namespace {

const char* charset_of(rt::CodePage page) {
  switch (page) {
    case rt::CodePage::cp437:
      return "CP437";
    case rt::CodePage::cp850:
      return "CP850";
    case rt::CodePage::cp1250:
      return "CP1250";
    case rt::CodePage::cp1251:
      return "CP1251";
    case rt::CodePage::cp1252:
      return "CP1252";
    case rt::CodePage::cp1253:
      return "CP1253";
    case rt::CodePage::cp1254:
      return "CP1254";
  }
  // A value outside the listed code pages falls back to CP437.
  return "CP437";
}

// True for a UTF-8 continuation byte, 10xxxxxx.
bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Passes over the character that could not be converted: its lead byte and whatever
// continuation bytes follow it.
void skip_character(char*& in, std::size_t& left) {
  // Expects at least one byte left; the lead byte is always consumed, so the conversion loop keeps
  // making progress.
  do {
    ++in;
    --left;
  } while (left > 0 && is_continuation(*in));
}

class Converter {
 public:
  explicit Converter(rt::CodePage page) : handle_(iconv_open(charset_of(page), "UTF-8")) {}
  ~Converter() {
    if (usable()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as (iconv_t)-1, and only a real handle is closed.
  bool usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  std::string convert(std::string_view text) {
    std::string out;
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    while (in_left > 0) {
      char buffer[256];
      char* made = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t result = iconv(handle_, &in, &in_left, &made, &room);
      out.append(buffer, static_cast<std::size_t>(made - buffer));
      // E2BIG only means the 256-byte buffer filled: its bytes are kept and the loop resumes with
      // an empty one. Any other failure yields "?" and skips that character.
      if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      out += '?';
      skip_character(in, in_left);
    }
    return out;
  }

 private:
  iconv_t handle_;
};

}  // namespace

std::string environment_text(std::string_view value) {
  const bool ascii = std::all_of(value.begin(), value.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) return std::string(value);
  Converter converter(rt::runtime_codepage());
  if (converter.usable()) return converter.convert(value);
  // Without the system's converters nothing beyond ASCII can be trusted.
  std::string out;
  for (char c : value) {
    if ((c & 0x80) == 0)
      out += c;
    else if (!is_continuation(c))
      out += '?';
  }
  return out;
}

}  // namespace os::posix
