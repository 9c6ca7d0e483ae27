#include "app/record_lock.h"

#include <chrono>

#include "app/texts.h"
#include "engine/db.h"
#include "runtime/os/os.h"
#include "runtime/os/terminal.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

constexpr auto quiet_wait = std::chrono::seconds(1);
constexpr int retry_pause_ms = 20;

bool try_lock(long long record) {
  db::DBSELECTAREA(1);
  db::DBGOTO(record);
  return db::RLOCK();
}

}  // namespace

RecordLock lock_client_record(long long record, const std::string& client_name) {
  if (try_lock(record)) return RecordLock::taken;
  // The first second passes without the box and without letting events through: no
  // other routine may move work area 1 while this one waits for its record.
  const auto started = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - started < quiet_wait) {
    if (os::HeldInterrupt::interrupted()) return RecordLock::given_up;
    os::platform().sleep_ms(retry_pause_ms);
    if (try_lock(record)) return RecordLock::taken_after_wait;
  }
  const bool taken = ui::wait_box(texts().waiting_for_lock + client_name + ".", texts().cancel,
                                  [record] { return try_lock(record); });
  return taken ? RecordLock::taken_after_wait : RecordLock::given_up;
}

}  // namespace delvoka
