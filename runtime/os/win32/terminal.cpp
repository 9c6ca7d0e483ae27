// The console front end's terminal on Windows. A console takes UTF-16 through its own
// interface, so Croatian letters show right whatever the console's code page; text
// sent to a file or a pipe goes in the runtime's code page, with CR LF line ends, as
// Windows programs write text.
#include "runtime/os/terminal.h"

#include <atomic>
#include <istream>
#include <ostream>
#include <streambuf>

#include "runtime/os/win32/terminal_flush.h"
#include "runtime/os/win32/win32_internal.h"

namespace os {

namespace win32 {

namespace {

std::wstring from_utf8(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
  if (units > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
  return wide;
}

std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Collects UTF-8 text and writes it a line at a time, so that a character is never
// cut between two writes.
class OutputBuffer final : public std::streambuf {
 public:
  void write_pending() {
    const std::size_t end = pending_.rfind('\n');
    if (end == std::string::npos) return;
    write_text(pending_.substr(0, end + 1));
    pending_.erase(0, end + 1);
  }
  void write_all() {
    write_text(pending_);
    pending_.clear();
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (c == '\n') write_pending();
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    write_pending();
    return count;
  }
  int sync() override {
    write_all();
    return 0;
  }

 private:
  static void write_text(const std::string& utf8) {
    if (utf8.empty()) return;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const std::wstring wide = from_utf8(utf8);
    DWORD done = 0;
    if (is_console(out)) {
      WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
      return;
    }
    std::string bytes;
    for (char c : to_code_page(wide)) {
      if (c == '\n') bytes += '\r';
      bytes += c;
    }
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  }

  std::string pending_;
};

// Reads a line of the console (or of what stands in for it) and hands it on as UTF-8,
// with "\r\n" read as "\n".
class InputBuffer final : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!fill()) return traits_type::eof();
    setg(text_.data(), text_.data(), text_.data() + text_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  bool fill() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring wide;
    if (is_console(in)) {
      wchar_t units[1024];
      DWORD got = 0;
      if (!ReadConsoleW(in, units, 1024, &got, nullptr) || got == 0) return false;
      wide.assign(units, got);
    } else {
      char bytes[4096];
      DWORD got = 0;
      if (!ReadFile(in, bytes, sizeof bytes, &got, nullptr) || got == 0) return false;
      wide = from_code_page(std::string_view(bytes, got));
    }
    text_.clear();
    for (char c : to_utf8(wide)) {
      if (c != '\r') text_ += c;
    }
    return !text_.empty() || fill();
  }

  std::string text_;
};

OutputBuffer& output_buffer() {
  static OutputBuffer buffer;
  return buffer;
}

std::atomic<bool> interrupt_seen{false};
bool holding = false;

BOOL WINAPI note_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  interrupt_seen = true;
  return TRUE;
}

}  // namespace

void flush_terminal() { output_buffer().write_all(); }

}  // namespace win32

std::ostream& terminal_output() {
  static std::ostream stream(&win32::output_buffer());
  return stream;
}

std::istream& terminal_input() {
  static win32::InputBuffer buffer;
  static std::istream stream(&buffer);
  return stream;
}

HeldInterrupt::HeldInterrupt() {
  win32::interrupt_seen = false;
  win32::holding = SetConsoleCtrlHandler(win32::note_interrupt, TRUE) != 0;
}

HeldInterrupt::~HeldInterrupt() {
  if (win32::holding) SetConsoleCtrlHandler(win32::note_interrupt, FALSE);
  win32::holding = false;
}

bool HeldInterrupt::interrupted() { return win32::holding && win32::interrupt_seen; }

}  // namespace os
