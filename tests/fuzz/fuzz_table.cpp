// libFuzzer target: any byte string, opened as a table, must end in a result or one of
// the engine's error records, never a crash, a hang or a sanitizer report.
//
// The input is opened shared and read-only and every field of every record is read;
// then a copy of it is opened exclusively, packed and read again. When neither pass
// raised an error, the packed copy must hold exactly the live records of the input, in
// their order: a pack that loses, doubles or reorders a record is a finding too.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/db.h"
#include "runtime/error/error.h"
#include "runtime/os/os.h"
#include "runtime/values/settings.h"

namespace {

// Where the inputs are written: one folder per fuzzing process, in memory when the
// machine has such a file system (ext4 flushes a file emptied and written again when it
// is closed, which would bound the pace of the search).
const std::string& work_folder() {
  static const std::string folder = [] {
    for (const char* place : {"/dev/shm", "/tmp"}) {
      std::string pattern = std::string(place) + "/delvoka-fuzz-XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) return pattern;
    }
    std::abort();
  }();
  return folder;
}

// Written through a shared open: an exclusive one would look through every process's
// open files first, which would take most of the time of a run.
bool write_input(const std::string& path, const std::uint8_t* data, std::size_t size) {
  auto file = os::platform().open_file(path, os::Access::read_write, os::Share::shared,
                                       os::Disposition::create_always);
  if (!file.ok()) return false;
  auto written = file.value()->write_at(0, data, size);
  return written.ok() && written.value() == size;
}

// Errors the engine may raise on bad input: its driver's, its database functions' and
// the runtime's argument errors. Anything else is a finding.
bool engine_error(const rt::ERROR_& error) {
  const std::string& subsystem = error.SUBSYSTEM();
  if (subsystem != "DBFNTX" && subsystem != "DBCMD" && subsystem != "BASE") return false;
  return error.GENCODE() >= 1 && error.GENCODE() <= 50 && !error.DESCRIPTION().empty();
}

long long errors_raised = 0;

// Every error gives up the operation that raised it: what the engine must survive is
// any error at any point, and an abandoned operation must report failure.
void install_abandoning_handler() {
  rt::ERRORBLOCK([](rt::ERROR_& error) {
    if (!engine_error(error)) {
      std::fprintf(stderr, "not an engine error: %s %lld/%lld %s\n", error.SUBSYSTEM().c_str(),
                   error.GENCODE(), error.SUBCODE(), error.DESCRIPTION().c_str());
      std::abort();
    }
    ++errors_raised;
    rt::request_break();
    return rt::Value(false);
  });
}

bool same_value(const rt::Value& a, const rt::Value& b) {
  if (a.is_number() && b.is_number()) {
    const double x = a.number().as_double(), y = b.number().as_double();
    return (std::isnan(x) && std::isnan(y)) || a == b;
  }
  return a == b;
}

using Record = std::vector<rt::Value>;

struct Contents {
  std::vector<Record> live;  // the values of the records without the deleted flag
  long long deleted = 0;
};

// Reads every field of every record of the current area. The visit count bounds a
// skip that cannot move.
Contents read_everything() {
  Contents contents;
  const long long fields = db::FCOUNT();
  long long visited = 0;
  for (db::DBGOTOP(); !db::EOF_() && visited < 100000; db::DBSKIP(1), ++visited) {
    Record record;
    for (long long field = 1; field <= fields; ++field) record.push_back(db::FIELDGET(field));
    if (db::DELETED())
      ++contents.deleted;
    else
      contents.live.push_back(std::move(record));
  }
  db::DBSKIP(-1);
  db::DBGOTO(db::LASTREC() + 1);
  return contents;
}

bool same_records(const std::vector<Record>& a, const std::vector<Record>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t r = 0; r < a.size(); ++r) {
    if (a[r].size() != b[r].size()) return false;
    for (std::size_t f = 0; f < a[r].size(); ++f)
      if (!same_value(a[r][f], b[r][f])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  install_abandoning_handler();
  // Flushing to the disk proves nothing here and would bound the pace of the search.
  rt::SET(rt::set_id::hardcommit, false);
  const std::string table = work_folder() + "/input.dbf";
  const std::string copy = work_folder() + "/copy.dbf";
  if (!write_input(table, data, size) || !write_input(copy, data, size)) return 0;
  // A pack of the last input that stopped part way left its progress marker; it belongs
  // to that input, not to this one.
  os::platform().delete_file(work_folder() + "/copy.pak");
  errors_raised = 0;

  Contents input;
  bool input_read = false;
  db::DBSELECTAREA(1);
  if (db::DBUSEAREA(false, {}, table, std::string("INPUT"), true, true)) {
    input = read_everything();
    input_read = true;
  }
  db::DBSELECTAREA(2);
  if (db::DBUSEAREA(false, {}, copy, std::string("COPY"), false, false)) {
    db::DBPACK();
    const Contents packed = read_everything();
    if (input_read && errors_raised == 0 && (packed.deleted != 0 || !same_records(input.live, packed.live))) {
      std::fprintf(stderr,
                   "the pack left %zu live and %lld deleted records of %zu live ones, or changed them\n",
                   packed.live.size(), packed.deleted, input.live.size());
      std::abort();
    }
  }
  db::DBCLOSEALL();
  return 0;
}
