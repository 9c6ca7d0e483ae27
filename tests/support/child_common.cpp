// What the child processes of tests share on every platform: lines over the pipes, and
// the child routines of a test binary.
#include <cstdio>
#include <iostream>

#include "tests/support/child.h"

namespace testing_support {

namespace {

// Windows programs end their lines with CR LF; the tests read LF alone everywhere.
std::string with_plain_line_ends(std::string text) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[out++] = text[i];
  }
  text.resize(out);
  return text;
}

}  // namespace

std::string ChildProcess::read_line(int timeout_ms) {
  for (;;) {
    auto end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    switch (read_more(timeout_ms)) {
      case Reading::got:
        break;
      case Reading::timed_out:
        return std::string();
      case Reading::ended: {
        std::string rest = with_plain_line_ends(pending_);
        pending_.clear();
        return rest;
      }
    }
  }
}

std::string ChildProcess::read_all(int timeout_ms) {
  while (read_more(timeout_ms) == Reading::got) {
  }
  std::string all = with_plain_line_ends(pending_);
  pending_.clear();
  return all;
}

std::vector<std::string> child_command(const std::string& routine, std::vector<std::string> args) {
  std::vector<std::string> command{self_executable(), "--child=" + routine};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

std::map<std::string, ChildRoutine>& child_routines() {
  static std::map<std::string, ChildRoutine> routines;
  return routines;
}

void tell_parent(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string hear_parent() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::string();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace testing_support
