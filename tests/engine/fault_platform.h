// A platform for tests that counts the reads, writes, flushes and locks of the files
// it opens, and its sleeps, and can fail the Nth write or lock from now on.
#pragma once

#include <memory>
#include <string>

#include "runtime/os/os.h"

namespace engine_test {

struct FileCalls {
  int reads = 0;
  int writes = 0;
  int flushes = 0;
  int locks = 0;
  int unlocks = 0;
  int truncates = 0;
  // 1-based index (counted from when it was set) of the write or lock to fail; 0 never.
  int fail_write = 0;
  int fail_lock = 0;
  int failing_locks = 1;  // how many locks in a row fail from the Nth on
  os::WinCode failure = os::code::disk_full;
  bool torn = false;  // the failing write stores the first half of its bytes first
  // Writes and locks counted since the failure was armed.
  int writes_since_armed = 0;
  int locks_since_armed = 0;
  int sleeps = 0;
};

class FaultPlatform : public os::PlatformWrapper {
 public:
  explicit FaultPlatform(os::Platform& target = os::native_platform())
      : os::PlatformWrapper(target), calls_(std::make_shared<FileCalls>()) {}
  os::Result<os::File> open_file(const std::string& path, os::Access access, os::Share share,
                                 os::Disposition disposition) override;
  void sleep_ms(int milliseconds) override;
  FileCalls& calls() { return *calls_; }
  void reset_counts() { *calls_ = FileCalls{}; }
  void fail_nth_write(int n, os::WinCode code = os::code::disk_full);
  // The Nth write stores half of its bytes and then fails, as when the machine stops in
  // the middle of it.
  void tear_nth_write(int n);
  void fail_nth_lock(int n, os::WinCode code = os::code::lock_violation);
  // The Nth lock and the count - 1 after it fail.
  void fail_locks(int n, int count, os::WinCode code);

 private:
  std::shared_ptr<FileCalls> calls_;
};

// On Windows an exclusive open keeps every other open out, the test's own reader too.
// A test that looks at a table's bytes on disk while the engine holds the table
// exclusively has its opens made shared instead; the exclusion itself is tested with
// the operating-system layer (os_share_test).
class ReadableWhileExclusive : public os::PlatformWrapper {
 public:
  explicit ReadableWhileExclusive(os::Platform& target = os::native_platform())
      : os::PlatformWrapper(target) {}
  os::Result<os::File> open_file(const std::string& path, os::Access access, os::Share,
                                 os::Disposition disposition) override {
    return target().open_file(path, access, os::Share::shared, disposition);
  }
};

}  // namespace engine_test
