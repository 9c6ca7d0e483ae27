#include "tests/support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace testing_support {

namespace {

void close_quietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv,
                           std::vector<std::pair<std::string, std::string>> environment,
                           std::string working_directory) {
  int input[2], output[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(input[0], 0);
    dup2(output[1], 1);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    if (!working_directory.empty() && chdir(working_directory.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  to_child_ = input[1];
  from_child_ = output[0];
}

ChildProcess::~ChildProcess() {
  close_quietly(to_child_);
  if (!ended_) {
    // Give a child that ends on its own a moment before it is killed.
    for (int i = 0; i < 50 && waitpid(pid_, &status_, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(pid_, &status_, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
    }
  }
  close_quietly(from_child_);
}

std::string ChildProcess::read_line(int timeout_ms) {
  for (;;) {
    auto end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    pollfd waiting{from_child_, POLLIN, 0};
    if (from_child_ < 0 || poll(&waiting, 1, timeout_ms) <= 0) return std::string();
    char buffer[4096];
    ssize_t got = read(from_child_, buffer, sizeof buffer);
    if (got <= 0) {
      std::string rest = pending_;
      pending_.clear();
      return rest;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string ChildProcess::read_all(int timeout_ms) {
  std::string all = pending_;
  pending_.clear();
  for (;;) {
    pollfd waiting{from_child_, POLLIN, 0};
    if (from_child_ < 0 || poll(&waiting, 1, timeout_ms) <= 0) return all;
    char buffer[4096];
    ssize_t got = read(from_child_, buffer, sizeof buffer);
    if (got <= 0) return all;
    all.append(buffer, static_cast<std::size_t>(got));
  }
}

void ChildProcess::send_line(const std::string& line) {
  std::string data = line + "\n";
  if (to_child_ >= 0 && write(to_child_, data.data(), data.size()) < 0) close_quietly(to_child_);
}

void ChildProcess::close_input() { close_quietly(to_child_); }

int ChildProcess::wait() {
  if (!ended_) {
    close_quietly(to_child_);
    waitpid(pid_, &status_, 0);
    ended_ = true;
  }
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return -1;
}

void ChildProcess::kill_now() {
  if (!ended_) kill(pid_, SIGKILL);
}

std::string self_executable() {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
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
  return line;
}

}  // namespace testing_support
