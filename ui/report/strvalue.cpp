// The upper-cased text form of the detailed section.
#include "runtime/values/routines.h"
#include "ui/error_report.h"

namespace ui {

namespace {

// Windows-1250 letters to upper case; the other bytes stay.
char upper_cp1250(char c) {
  // Unsigned, so the comparisons with 0xE0 and above hold where char is signed.
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 0x20);
  // Bytes from 0xE0 upward move down by 0x20, except 0xF7 and 0xFF, which stay as they are.
  if (byte >= 0xE0 && byte != 0xF7 && byte != 0xFF) return static_cast<char>(byte - 0x20);
  switch (byte) {
    case 0x9A:
    case 0x9C:
    case 0x9D:
    case 0x9E:
    case 0x9F:
      // These five bytes move down by 0x10; each case after them maps one byte to one other.
      return static_cast<char>(byte - 0x10);
    case 0xB3:
      return static_cast<char>(0xA3);
    case 0xB9:
      return static_cast<char>(0xA5);
    case 0xBA:
      return static_cast<char>(0xAA);
    case 0xBE:
      return static_cast<char>(0xBC);
    case 0xBF:
      return static_cast<char>(0xAF);
    default:
      return c;
  }
}

}  // namespace

std::string STRVALUE(const rt::Value& value, bool on_off) {
  std::string text;
  // A value of any other type gives "".
  if (value.is_text())
    text = value.text();
  else if (value.is_number())
    text = rt::number_text(value.number());
  else if (value.is_date())
    text = rt::DTOC(value.date());
  else if (value.is_logical())
    text = on_off ? (value.logical() ? "ON" : "OFF") : (value.logical() ? ".T." : ".F.");
  // Applies to every form: digits and dots are unchanged, while the letters of texts and dates are
  // upper-cased.
  for (char& c : text) c = upper_cp1250(c);
  return text;
}

}  // namespace ui
