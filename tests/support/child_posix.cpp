/*
 * Starts a second program with fork and execv, joined to the test by two pipes: one feeds its
 * standard input, the other brings its standard output back, and standard error stays shared. The
 * constructor leaves only the parent's ends open in the parent. read_more gathers output into
 * pending_, send_line and close_input feed input, and wait (or else the destructor) reaps the
 * child and keeps its status. A signal death reads as the shell shows it, so SIGKILL gives 137,
 * the status die_at_once leads to.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/child.h"

namespace testing_support {

// A descriptor is -1 once closed, so closing it twice does nothing.
struct ChildProcess::Process {
  pid_t pid = -1;
  int to_child = -1;
  int from_child = -1;
};

namespace {

void close_quietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv,
                           std::vector<std::pair<std::string, std::string>> environment,
                           std::string working_directory)
    : process_(std::make_unique<Process>()) {
  int input[2], output[2];
  // O_CLOEXEC keeps every end out of the program execv starts; dup2 clears the flag on the copies
  // at 0 and 1, so only those survive.
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  process_->pid = fork();
  if (process_->pid < 0) throw std::runtime_error("fork");
  // The child exits with 126 when the folder cannot be entered and 127 when execv fails, as shells
  // report. execv takes argv[0] as the path itself, with no PATH search.
  if (process_->pid == 0) {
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
  // Closing the child's ends here lets read_more see end of file once the child exits.
  close(input[0]);
  close(output[1]);
  process_->to_child = input[1];
  process_->from_child = output[0];
}

ChildProcess::~ChildProcess() {
  close_quietly(process_->to_child);
  // At most 50 checks 10 ms apart, about half a second, before SIGKILL.
  if (!ended_) {
    // Give a child that ends on its own a moment before it is killed.
    for (int i = 0; i < 50 && waitpid(process_->pid, &status_, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(process_->pid, &status_, WNOHANG) == 0) {
      kill(process_->pid, SIGKILL);
      waitpid(process_->pid, &status_, 0);
    }
  }
  close_quietly(process_->from_child);
}

ChildProcess::Reading ChildProcess::read_more(int timeout_ms) {
  pollfd waiting{process_->from_child, POLLIN, 0};
  if (process_->from_child < 0) return Reading::ended;
  // A timeout (0) and a poll error (-1) both count as timed_out.
  if (poll(&waiting, 1, timeout_ms) <= 0) return Reading::timed_out;
  char buffer[4096];
  ssize_t got = read(process_->from_child, buffer, sizeof buffer);
  if (got <= 0) return Reading::ended;
  pending_.append(buffer, static_cast<std::size_t>(got));
  return Reading::got;
}

void ChildProcess::send_line(const std::string& line) {
  std::string data = line + "\n";
  // A failed write closes the input, so later lines are dropped.
  if (process_->to_child >= 0 && write(process_->to_child, data.data(), data.size()) < 0)
    close_quietly(process_->to_child);
}

void ChildProcess::close_input() { close_quietly(process_->to_child); }

int ChildProcess::wait() {
  if (!ended_) {
    close_quietly(process_->to_child);
    waitpid(process_->pid, &status_, 0);
    ended_ = true;
  }
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return -1;
}

// ended_ stays false, so wait still reaps the child.
void ChildProcess::kill_now() {
  if (!ended_) kill(process_->pid, SIGKILL);
}

bool ChildProcess::interrupt() { return !ended_ && kill(process_->pid, SIGINT) == 0; }

long ChildProcess::process_id() const { return static_cast<long>(process_->pid); }

std::string self_executable() {
  char buffer[4096];
  // readlink writes no terminating NUL; its returned length sizes the string, and a failure gives
  // "".
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

void die_at_once() {
  raise(SIGKILL);
  std::abort();
}

static_assert(died_at_once_status == 128 + SIGKILL);

}  // namespace testing_support
