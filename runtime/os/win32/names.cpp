// Names between the tool's 8-bit text and the system's UTF-16, and paths in the form
// the system takes without limits.
#include <algorithm>

#include "runtime/os/win32/win32_internal.h"
#include "runtime/text/codepage.h"

namespace os::win32 {

namespace {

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

// One character to the code page; false when the code page has no exact form for it.
bool narrow_exactly(UINT page, const wchar_t* character, int units, std::string& out) {
  char bytes[8];
  BOOL substituted = FALSE;
  const int made = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, character, units, bytes, sizeof bytes, "?",
                                       &substituted);
  if (made <= 0 || substituted) return false;
  out.append(bytes, static_cast<std::size_t>(made));
  return true;
}

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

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

std::wstring to_wide(std::string_view text) {
  if (text.empty()) return std::wstring();
  const UINT page = windows_code_page();
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(page, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(units, 0)), L'\0');
  if (units > 0) MultiByteToWideChar(page, 0, text.data(), length, wide.data(), units);
  return wide;
}

std::string to_narrow(std::wstring_view text) {
  const UINT page = windows_code_page();
  std::string narrow;
  narrow.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool pair = is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1]);
    const int units = pair ? 2 : 1;
    if (!narrow_exactly(page, text.data() + i, units, narrow)) {
      narrow += (!pair && text[i] <= 0xFF) ? static_cast<char>(text[i]) : '?';
    }
    i += static_cast<std::size_t>(units - 1);
  }
  return narrow;
}

Result<std::wstring> system_path(const std::string& spelled) {
  std::wstring wide = to_wide(spelled.empty() ? std::string(".") : spelled);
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
