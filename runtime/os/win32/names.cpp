// Names between the system's UTF-16 and the layer's system text, the runtime's code page
// where names are shown, and paths in the form the system takes without limits.
#include <algorithm>

#include "runtime/os/win32/win32_internal.h"
#include "runtime/text/codepage.h"

namespace os::win32 {

// The C runtime's reading of the command line into arguments (msvcrt exports it).
struct RuntimeStartup {
  int new_mode;
};
extern "C" int __wgetmainargs(int* count, wchar_t*** arguments, wchar_t*** environment, int expand_wildcards,
                              RuntimeStartup* startup);

namespace {

constexpr char32_t replacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

UINT windows_code_page() {
  switch (rt::runtime_codepage()) {
    case rt::CodePage::cp437:
      return 437;
    case rt::CodePage::cp850:
      return 850;
    case rt::CodePage::cp1250:
      return 1250;
    case rt::CodePage::cp1251:
      return 1251;
    case rt::CodePage::cp1252:
      return 1252;
    case rt::CodePage::cp1253:
      return 1253;
    case rt::CodePage::cp1254:
      return 1254;
  }
  return 437;
}

// One character in the code page; false when the code page has no exact form for it.
bool narrow_exactly(UINT page, const wchar_t* character, int units, std::string& out) {
  char bytes[8];
  BOOL substituted = FALSE;
  const int made = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, character, units, bytes, sizeof bytes, "?",
                                       &substituted);
  if (made <= 0 || substituted) return false;
  out.append(bytes, static_cast<std::size_t>(made));
  return true;
}

// Whether a lone low surrogate's three-byte form (ED B0 80 to ED BF BF) starts at pos.
bool low_surrogate_at(std::string_view text, std::size_t pos) {
  return text.size() - pos >= 3 && static_cast<unsigned char>(text[pos]) == 0xED &&
         (static_cast<unsigned char>(text[pos + 1]) & 0xF0) == 0xB0 &&
         (static_cast<unsigned char>(text[pos + 2]) & 0xC0) == 0x80;
}

// How many continuation bytes follow a lead byte; -1 for a byte that leads nothing.
int continuation_bytes(unsigned char lead) {
  if (lead < 0x80) return 0;
  if (lead >= 0xC2 && lead < 0xE0) return 1;
  if (lead >= 0xE0 && lead < 0xF0) return 2;
  if (lead >= 0xF0 && lead < 0xF5) return 3;
  return -1;
}

// Decodes the sequence at text[i] and moves past it: a code point, or a lone surrogate
// in the three-byte form the encoder gives it. An invalid sequence (an overlong form, a
// surrogate pair spelled as two sequences, a stray byte) decodes as the replacement
// character over its first byte, and `valid` becomes false.
char32_t next_unit(std::string_view text, std::size_t& i, bool& valid) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const int extra = continuation_bytes(lead);
  bool good = extra >= 0 && text.size() - i > static_cast<std::size_t>(extra);
  char32_t c = extra > 0 ? lead & (0x3F >> extra) : lead;
  for (int k = 1; good && k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    good = (next & 0xC0) == 0x80;
    c = (c << 6) | (next & 0x3F);
  }
  constexpr char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
  good = good && c >= shortest[std::max(extra, 0)] && c <= 0x10FFFF;
  // A pair written as two three-byte sequences would be a second spelling of one name.
  if (good && is_high_surrogate(c) && low_surrogate_at(text, i + 3)) good = false;
  if (!good) {
    valid = false;
    ++i;
    return replacement;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

void append_unit(std::wstring& wide, char32_t c) {
  if (c < 0x10000) {
    wide += static_cast<wchar_t>(c);
  } else {
    c -= 0x10000;
    wide += static_cast<wchar_t>(0xD800 + (c >> 10));
    wide += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  }
}

// The UTF-16 of system text; `valid` becomes false where a sequence gives no name.
std::wstring decoded(std::string_view text, bool& valid) {
  std::wstring wide;
  wide.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) append_unit(wide, next_unit(text, i, valid));
  return wide;
}

// "\\server\share\..." as the long-path form expects it: "\\?\UNC\server\share\...".
std::wstring with_long_prefix(const std::wstring& full) {
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The long-path form takes names literally: a trailing separator would become part of
// the name. A drive's root keeps its own ("C:\").
void drop_trailing_separators(std::wstring& path) {
  while (path.size() > 1 && path.back() == L'\\' && path[path.size() - 2] != L':') path.pop_back();
}

}  // namespace

std::optional<std::wstring> system_name(std::string_view text) {
  bool valid = true;
  std::wstring wide = decoded(text, valid);
  if (!valid) return std::nullopt;
  return wide;
}

std::wstring wide_with_replacement(std::string_view text) {
  bool valid = true;
  return decoded(text, valid);
}

std::string system_text(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (is_high_surrogate(c) && i + 1 < wide.size() && is_low_surrogate(wide[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    rt::append_utf8(text, c);
  }
  return text;
}

std::string to_code_page(std::wstring_view wide) {
  const UINT page = windows_code_page();
  std::string narrow;
  narrow.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const bool pair = is_high_surrogate(wide[i]) && i + 1 < wide.size() && is_low_surrogate(wide[i + 1]);
    const int units = pair ? 2 : 1;
    if (!narrow_exactly(page, wide.data() + i, units, narrow)) narrow += '?';
    i += static_cast<std::size_t>(units - 1);
  }
  return narrow;
}

std::wstring from_code_page(std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  const UINT page = windows_code_page();
  const int length = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(page, 0, bytes.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(units, 0)), L'\0');
  if (units > 0) MultiByteToWideChar(page, 0, bytes.data(), length, wide.data(), units);
  return wide;
}

Result<std::wstring> system_path(const std::string& spelled) {
  auto given = system_name(spelled.empty() ? std::string_view(".") : std::string_view(spelled));
  if (!given) return Result<std::wstring>::failure(code::invalid_name);
  std::wstring wide = std::move(*given);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  if (wide.rfind(L"\\\\?\\", 0) == 0) {
    drop_trailing_separators(wide);
    return wide;
  }
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return Result<std::wstring>::failure(last_error());
  std::wstring full(needed, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) return Result<std::wstring>::failure(last_error());
  full.resize(written);
  drop_trailing_separators(full);
  return with_long_prefix(full);
}

bool is_valid_entry_name(std::wstring_view name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  for (wchar_t unit : name) {
    if (unit < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(unit) != std::wstring_view::npos) return false;
  }
  return true;
}

WinCode last_error() {
  const DWORD error = GetLastError();
  return error == 0 ? code::gen_failure : static_cast<WinCode>(error);
}

}  // namespace os::win32

namespace os {

std::string display_name(std::string_view name) {
  return win32::to_code_page(win32::wide_with_replacement(name));
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  // The C runtime's own reading of the UTF-16 command line, the one argv was made by:
  // the same arguments, split and unquoted alike.
  int count = 0;
  wchar_t** arguments = nullptr;
  wchar_t** environment = nullptr;
  win32::RuntimeStartup startup{0};
  if (win32::__wgetmainargs(&count, &arguments, &environment, 0, &startup) < 0 || arguments == nullptr)
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
  std::vector<std::string> texts;
  for (int i = 1; i < count; ++i) texts.push_back(win32::system_text(arguments[i]));
  return texts;
}

}  // namespace os
