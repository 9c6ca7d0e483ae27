// Second processes as Windows starts them: CreateProcessW with pipes for standard input
// and output, in a process group of their own so that Ctrl+C can be sent to the child
// alone.
#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "tests/support/child.h"
#include "tests/support/wide.h"

namespace testing_support {

// A handle is nullptr once closed, so closing it twice does nothing.
struct ChildProcess::Process {
  HANDLE process = nullptr;
  HANDLE to_child = nullptr;
  HANDLE from_child = nullptr;
  DWORD id = 0;
};

namespace {

void close_quietly(HANDLE& handle) {
  if (handle != nullptr) CloseHandle(handle);
  handle = nullptr;
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// This process's environment with the given variables set (names compared as Windows
// compares them, without regard to case).
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::wstring block;
  wchar_t* own = GetEnvironmentStringsW();
  // The block is NAME=VALUE strings, each ended by a NUL. Any entry that begins with a changed
  // name and "=" is left out, compared without regard to case, and each change is then appended. A
  // changed name therefore appears only with its new value.
  for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring text = entry;
    bool replaced = false;
    for (const auto& change : changes) {
      const std::wstring prefix = wide(change.first) + L"=";
      replaced = replaced ||
                 CompareStringOrdinal(text.c_str(), static_cast<int>(std::min(text.size(), prefix.size())),
                                      prefix.c_str(), static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
    }
    if (!replaced) block += text + L'\0';
  }
  FreeEnvironmentStringsW(own);
  for (const auto& [name, value] : changes) block += wide(name) + L"=" + wide(value) + L'\0';
  // The extra NUL ends the block.
  return block + L'\0';
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv,
                           std::vector<std::pair<std::string, std::string>> environment,
                           std::string working_directory)
    : process_(std::make_unique<Process>()) {
  // Both pipes start inheritable. The parent's ends then lose inheritance, so the child inherits
  // only its own input read end and output write end.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE child_input = nullptr, child_output = nullptr;
  if (!CreatePipe(&child_input, &process_->to_child, &inherited, 0) ||
      !CreatePipe(&process_->from_child, &child_output, &inherited, 0))
    throw std::runtime_error("CreatePipe");
  SetHandleInformation(process_->to_child, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(process_->from_child, HANDLE_FLAG_INHERIT, 0);

  std::wstring command_line;
  for (const auto& argument : argv)
    command_line += (command_line.empty() ? L"" : L" ") + quoted(wide(argument));
  std::wstring block = environment_block(environment);
  const std::wstring folder = wide(working_directory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_input;
  startup.hStdOutput = child_output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  // CREATE_NEW_PROCESS_GROUP makes the child's id its group id, which interrupt passes to
  // GenerateConsoleCtrlEvent. CREATE_UNICODE_ENVIRONMENT is needed because the block is wide
  // characters.
  const BOOL ok = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                 CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, block.data(),
                                 folder.empty() ? nullptr : folder.c_str(), &startup, &started);
  // The parent's copies of the child's ends are closed whether or not the start worked. Once the
  // child ends, no write end is left open, and read_more sees the pipe break.
  CloseHandle(child_input);
  CloseHandle(child_output);
  if (!ok) throw std::runtime_error("CreateProcessW failed with " + std::to_string(GetLastError()));
  CloseHandle(started.hThread);
  process_->process = started.hProcess;
  process_->id = started.dwProcessId;
}

ChildProcess::~ChildProcess() {
  close_quietly(process_->to_child);
  // Give a child that ends on its own a moment before it is killed.
  if (!ended_ && WaitForSingleObject(process_->process, 500) != WAIT_OBJECT_0) {
    TerminateProcess(process_->process, died_at_once_status);
    WaitForSingleObject(process_->process, INFINITE);
  }
  close_quietly(process_->from_child);
  close_quietly(process_->process);
}

// Anonymous pipes cannot be waited on: the pipe is looked at until something is in it.
ChildProcess::Reading ChildProcess::read_more(int timeout_ms) {
  if (process_->from_child == nullptr) return Reading::ended;
  // For example, with a timeout of 200 the pipe is checked every 5 ms until 200 ms have passed. A
  // failing PeekNamedPipe, such as on a broken pipe, counts as ended.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  DWORD available = 0;
  for (;;) {
    if (!PeekNamedPipe(process_->from_child, nullptr, 0, nullptr, &available, nullptr)) return Reading::ended;
    if (available > 0) break;
    if (GetTickCount64() >= deadline) return Reading::timed_out;
    Sleep(5);
  }
  char buffer[4096];
  DWORD got = 0;
  // Asking for no more than was seen available keeps ReadFile from blocking.
  if (!ReadFile(process_->from_child, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) ||
      got == 0)
    return Reading::ended;
  pending_.append(buffer, got);
  return Reading::got;
}

void ChildProcess::send_line(const std::string& line) {
  const std::string data = line + "\n";
  DWORD written = 0;
  // A failed write closes the input, so later lines are dropped.
  if (process_->to_child != nullptr &&
      !WriteFile(process_->to_child, data.data(), static_cast<DWORD>(data.size()), &written, nullptr))
    close_quietly(process_->to_child);
}

void ChildProcess::close_input() { close_quietly(process_->to_child); }

int ChildProcess::wait() {
  if (!ended_) {
    close_quietly(process_->to_child);
    WaitForSingleObject(process_->process, INFINITE);
    DWORD status = 0;
    // The exit code is kept as it is, with no 128-plus-signal mapping; a terminated child reports
    // the code given to TerminateProcess.
    GetExitCodeProcess(process_->process, &status);
    status_ = static_cast<int>(status);
    ended_ = true;
  }
  return status_;
}

void ChildProcess::kill_now() {
  // ended_ stays false, so wait still collects the exit code.
  if (!ended_) TerminateProcess(process_->process, died_at_once_status);
}

// Ctrl+Break: a process group of its own takes no Ctrl+C from outside. It reaches the
// child through the console both share.
bool ChildProcess::interrupt() { return !ended_ && GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process_->id); }

std::string self_executable() {
  // The buffer of 32768 wide characters holds the longest extended path. The returned length,
  // which leaves out the NUL, trims it.
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return narrow(path);
}

long ChildProcess::process_id() const { return static_cast<long>(process_->id); }

void die_at_once() {
  // ExitProcess is reached only if terminating itself returns.
  TerminateProcess(GetCurrentProcess(), died_at_once_status);
  ExitProcess(died_at_once_status);
}

}  // namespace testing_support
