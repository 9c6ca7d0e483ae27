/*
 * Runs a system program through posix_spawn, with a fixed environment and its standard output on a
 * pipe, and collects the output and the status under one deadline. run_program checks the path,
 * makes the pipe and spawns the child, then closes its own write end so that the read end sees end
 * of file once the child closes its output. collect reads until that end, a timeout or too much
 * output, and wait_for then reaps the child, killing it if it outlives the deadline.
 */
#include "runtime/os/posix/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace os::posix {

namespace {

// The one environment such a program sees: nothing set by whoever started the tool
// (a library preloaded, another configuration named) may change what it does.
char path_setting[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
// The C locale keeps the program's messages and number formats the same on every system.
char locale_setting[] = "LC_ALL=C";
// Null-terminated, as posix_spawn's environment array must be.
char* fixed_environment[] = {path_setting, locale_setting, nullptr};

// Closes whatever ends it still owns on every return; -1 marks an end that is closed or handed on.
struct Pipe {
  int read_end = -1, write_end = -1;
  ~Pipe() {
    if (read_end >= 0) close(read_end);
    if (write_end >= 0) close(write_end);
  }
};

// Reads the program's output until it closes it, the time runs out or it writes too much.
WinCode collect(int fd, std::chrono::steady_clock::time_point deadline, std::size_t most_bytes,
                std::string& output) {
  char buffer[65536];
  for (;;) {
    // The time left is worked out anew each round, so a retry after EINTR never stretches the
    // deadline.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return code::timeout;
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll that returns 0 ran out the time left.
    if (ready <= 0) return ready == 0 ? code::timeout : from_errno(errno);
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return from_errno(errno);
    // A read of 0 bytes is end of file: every copy of the write end is closed.
    if (got == 0) return code::ok;
    // Checked before appending: with most_bytes 100, 90 bytes held and 20 more read, the call
    // fails and nothing is added.
    if (output.size() + static_cast<std::size_t>(got) > most_bytes) return code::not_enough_memory;
    output.append(buffer, static_cast<std::size_t>(got));
  }
}

// The program's end status; a program that outlives the deadline is killed first.
int wait_for(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  for (;;) {
    // WNOHANG lets the loop check the child about once a millisecond against the deadline.
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) break;
    usleep(1000);
  }
  // After the kill, the blocking waitpid reaps the child so that none is left behind; -1 tells
  // run_program that the time ran out.
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return -1;
}

}  // namespace

Result<std::string> run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                                std::size_t most_bytes) {
  // Only absolute paths are taken, since posix_spawn does not search PATH.
  if (argv.empty() || argv[0].empty() || argv[0][0] != '/')
    return Result<std::string>::failure(code::invalid_parameter);
  if (access(argv[0].c_str(), X_OK) != 0) return Result<std::string>::failure(code::file_not_found);
  Pipe output;
  int ends[2];
  // Both ends are close-on-exec; the dup2 onto descriptor 1 clears that flag for the copy, so the
  // child keeps only its standard output.
  if (pipe2(ends, O_CLOEXEC) != 0) return Result<std::string>::failure(from_errno(errno));
  output.read_end = ends[0];
  output.write_end = ends[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output.write_end, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> arguments;
  // posix_spawn takes an array of non-const pointers, but it does not change the strings.
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, arguments.data(), fixed_environment);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno.
  if (spawned != 0)
    return Result<std::string>::failure(spawned == ENOENT ? code::file_not_found : from_errno(spawned));
  // The parent's copy of the write end must be closed, or the read end would never see end of
  // file.
  close(output.write_end);
  output.write_end = -1;

  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const WinCode read = collect(output.read_end, deadline, most_bytes, text);
  // After a failed read the child is killed first, so that wait_for does not idle until the
  // deadline.
  if (read != code::ok) kill(pid, SIGKILL);
  const int status = wait_for(pid, deadline);
  // A failed read wins over whatever status the child ended with.
  if (read != code::ok) return Result<std::string>::failure(read);
  if (status < 0) return Result<std::string>::failure(code::timeout);
  // A non-zero exit status or an end by a signal is a general failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Result<std::string>::failure(code::gen_failure);
  return text;
}

}  // namespace os::posix
