/*
 * Test files are wrapped so their calls can be counted and chosen calls made to fail. Every
 * FaultFile holds the same shared FileCalls as the FaultPlatform that opened it, so counts and
 * armed failures reach every file opened through it, including files already open when a failure
 * is armed. Arming resets the since-armed counter, so the Nth call is counted from the arming. A
 * write fails only when its counter equals N, so exactly one write fails; locks fail over the
 * range from N up to failing_locks calls later. Files pass every other call straight to the
 * wrapped file.
 */
#include "tests/engine/fault_platform.h"

namespace engine_test {

namespace {

class FaultFile final : public os::FileWrapper {
 public:
  FaultFile(os::File inner, std::shared_ptr<FileCalls> calls)
      : os::FileWrapper(std::move(inner)), calls_(std::move(calls)) {}

  os::Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t n) override {
    ++calls_->reads;
    return target().read_at(offset, buffer, n);
  }
  os::Result<std::size_t> write_at(std::uint64_t offset, const void* data, std::size_t n) override {
    ++calls_->writes;
    // Short-circuiting means writes_since_armed rises only while a write failure is armed. Once
    // the counter passes N, no later write fails until it is armed again.
    if (calls_->fail_write > 0 && ++calls_->writes_since_armed == calls_->fail_write) {
      // The torn write stores n / 2 bytes, rounded down (e.g. 104 of a 209-byte record), ignores
      // that result and still reports the failure.
      if (calls_->torn) target().write_at(offset, data, n / 2);
      return os::Result<std::size_t>::failure(calls_->failure);
    }
    return target().write_at(offset, data, n);
  }
  os::WinCode truncate(std::uint64_t new_size) override {
    ++calls_->truncates;
    return target().truncate(new_size);
  }
  os::WinCode flush() override {
    ++calls_->flushes;
    return target().flush();
  }
  os::WinCode lock(std::uint64_t start, std::uint64_t length, os::LockWait wait) override {
    ++calls_->locks;
    if (calls_->fail_lock > 0) {
      // E.g. fail_locks(2, 3, code) fails locks 2, 3 and 4 after arming, while locks 1 and 5 reach
      // the file.
      const int since = ++calls_->locks_since_armed;
      if (since >= calls_->fail_lock && since - calls_->fail_lock < calls_->failing_locks)
        return calls_->failure;
    }
    return target().lock(start, length, wait);
  }
  os::WinCode unlock(std::uint64_t start, std::uint64_t length) override {
    ++calls_->unlocks;
    return target().unlock(start, length);
  }

 private:
  std::shared_ptr<FileCalls> calls_;
};

}  // namespace

// A failed open comes back unwrapped, so its file's calls are never counted.
os::Result<os::File> FaultPlatform::open_file(const std::string& path, os::Access access, os::Share share,
                                              os::Disposition disposition) {
  auto opened = target().open_file(path, access, share, disposition);
  if (!opened.ok()) return opened;
  return os::File(std::make_unique<FaultFile>(std::move(opened.value()), calls_));
}

// fail_nth_write clears torn, so torn must be set after it.
void FaultPlatform::tear_nth_write(int n) {
  fail_nth_write(n);
  calls_->torn = true;
}

// The failure code is one field shared with lock arming; whichever was armed last sets the code
// both return.
void FaultPlatform::fail_nth_write(int n, os::WinCode code) {
  calls_->fail_write = n;
  calls_->writes_since_armed = 0;
  calls_->failure = code;
  calls_->torn = false;
}

void FaultPlatform::fail_nth_lock(int n, os::WinCode code) { fail_locks(n, 1, code); }

void FaultPlatform::fail_locks(int n, int count, os::WinCode code) {
  calls_->fail_lock = n;
  calls_->failing_locks = count;
  calls_->locks_since_armed = 0;
  calls_->failure = code;
}

// Counted, and the platform still really sleeps.
void FaultPlatform::sleep_ms(int milliseconds) {
  ++calls_->sleeps;
  target().sleep_ms(milliseconds);
}

}  // namespace engine_test
