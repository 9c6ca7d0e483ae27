// Pieces shared by the benchmark programs: client tables written byte by byte, the
// program placed in a data tree, and a timer that keeps the best of several runs.
// Their scratch folders are the tests' TempDir.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/os/os.h"
#include "tests/support/temp_dir.h"

namespace bench {

// The machine's platform, except that the running program is taken to live at the
// given path: the tool then works on the data tree beside it.
class ProgramAt final : public os::PlatformWrapper {
 public:
  explicit ProgramAt(std::string program)
      : os::PlatformWrapper(os::native_platform()), program_(std::move(program)) {}
  std::string executable_path() override { return program_; }

 private:
  std::string program_;
};

inline constexpr std::uint32_t client_header_length = 322;
inline constexpr std::uint32_t client_record_length = 209;

// Writes a client table of `records` records, client n in record n; `deleted(n)` gives
// record n the deleted flag, `marked(n)` its delete mark (every third client without it).
void write_client_table(const std::string& path, std::uint32_t records,
                        const std::function<bool(std::uint32_t)>& deleted = nullptr,
                        const std::function<bool(std::uint32_t)>& marked = nullptr);

struct Timing {
  double measured = 1e300;  // best seconds of the measured work
  double baseline = 1e300;  // best seconds of its baseline
};

// Runs the work and its baseline `runs` times each, alternating so that both meet the
// same machine conditions, and keeps the best wall-clock time of each. `prepare` runs
// before every call and is not timed.
Timing compare(int runs, const std::function<void()>& work, const std::function<void()>& baseline,
               const std::function<void()>& prepare = nullptr);

// Runs a program (looked up in PATH when the name has no "/") and waits for it; when it
// cannot start or ends with a status other than 0, the benchmark ends with `what`. It runs
// in `working_directory` when one is given; what it prints is discarded. Returns the
// program's peak resident memory in KiB.
std::uint64_t run_or_exit(std::vector<std::string> arguments, const std::string& what,
                          const std::string& working_directory = std::string());

// The median seconds of `runs` timed calls of each (`measured` and `baseline` return the
// seconds of one call), taken in turns so that both meet the same machine conditions.
Timing alternating_medians(int runs, const std::function<double()>& measured,
                           const std::function<double()>& baseline);

void report(const std::string& what, const Timing& timing, const std::string& baseline);

// A data tree for the start-up benchmarks: a DATA folder whose client table holds
// `clients` records, made as `name` in the scratch folder.
struct StartUpTree {
  std::string path;
  long long clients;
};
StartUpTree make_start_up_tree(const testing_support::TempDir& scratch, const std::string& name,
                               std::uint32_t clients);
// Makes the tree the current directory, where the tool finds its data; the benchmark
// ends when it cannot.
void enter(const StartUpTree& tree);
// The median seconds of `runs` start-ups in each tree, taken in turns.
Timing alternating_start_ups(int runs, const std::function<double(const StartUpTree&)>& start,
                             const StartUpTree& measured, const StartUpTree& baseline);

}  // namespace bench
