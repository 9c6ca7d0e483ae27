#include "ui/win32/win32_text.h"

#include "runtime/text/codepage.h"

namespace ui::win32 {

namespace {

bool is_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

// Every Windows-1250 character lies in the Basic Multilingual Plane: one UTF-16 unit each.
std::wstring to_wide(std::string_view cp1250) {
  std::wstring wide;
  wide.reserve(cp1250.size());
  for (char byte : cp1250)
    wide += static_cast<wchar_t>(rt::cp1250_to_unicode(static_cast<unsigned char>(byte)));
  return wide;
}

std::string from_wide(std::wstring_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t unit = text[i];
    const int byte = is_surrogate(unit) ? -1 : rt::unicode_to_cp1250(static_cast<char32_t>(unit));
    narrow += byte < 0 ? '?' : static_cast<char>(byte);
    // A character beyond the plane is one "?", not two.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      ++i;
  }
  return narrow;
}

std::wstring plain_caption(std::string_view cp1250) {
  std::wstring shown;
  for (wchar_t unit : to_wide(cp1250)) {
    shown += unit;
    if (unit == L'&') shown += L'&';
  }
  return shown;
}

}  // namespace ui::win32
