// Running another program from a benchmark, on POSIX.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"

namespace bench {

// Forks and execs the program, then waits with wait4 so that the child's resource usage, including
// its peak resident set, comes back with its status.
std::uint64_t run_or_exit(std::vector<std::string> arguments, const std::string& what,
                          const std::string& working_directory) {
  std::vector<char*> argv;
  // The pointers refer to the strings in this function's own copy of `arguments`, which outlives
  // the exec.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // Status 126 marks a failed chdir, and 127 below marks a failed exec. Being non-zero, both
    // make the parent report `what`.
    if (!working_directory.empty() && chdir(working_directory.c_str()) != 0) _exit(126);
    // The benchmark's report is its only output.
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) dup2(nowhere, 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // Any failure ends the whole benchmark with status 1.
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", what.c_str());
    std::exit(1);
  }
  return static_cast<std::uint64_t>(usage.ru_maxrss);
}

}  // namespace bench
