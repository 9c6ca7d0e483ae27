// Test texts (UTF-8) as Windows takes them, and back.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// Measures first (a null buffer makes MultiByteToWideChar return the needed count of UTF-16
// units), then converts into a string of exactly that size. Empty input returns early because a
// zero length makes the call fail.
inline std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  std::wstring result(
      static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), static_cast<int>(result.size()));
  return result;
}

// The same two calls in reverse: the first gives the UTF-8 byte count, the second fills the
// buffer.
inline std::string narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  std::string result(static_cast<std::size_t>(
                         WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr)),
                     '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), static_cast<int>(result.size()),
                      nullptr, nullptr);
  return result;
}

}  // namespace testing_support
