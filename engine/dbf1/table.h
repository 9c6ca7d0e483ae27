// One open table file: the table driver's view of a work area. It holds the file, the
// table's structure, the cursor, the record buffer and the lock state, and implements
// reading, positioning, field access, write back, appending, header rewriting, locks
// and packing.
//
// Failures are raised as error records (subsystem: the driver's name) through the
// installed handler; each operation then reports failure by its result. A handler may
// also leave by an exception: every operation leaves the table usable when it does
// (no lock of an operation left held, the cursor where it was).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbf1/layout.h"
#include "engine/dbf1/range_locks.h"
#include "engine/dbf1/table_state.h"
#include "runtime/os/os.h"
#include "runtime/values/value.h"

namespace dbf1 {

struct OpenRequest {
  std::string driver;  // the driver's name, carried by the errors as their subsystem
  std::string path;    // the file name as opened
  os::Share share = os::Share::exclusive;
  os::Access access = os::Access::read_write;
};

// A new table's contents, written by `Table::create`.
struct NewTable {
  std::string driver;
  std::string path;
  std::vector<Field> fields;                    // with offsets; the hidden "_NullFlags" included
  std::vector<unsigned char> descriptor_bytes;  // 32 per field
  unsigned char version = 0x03;
};

class Table {
 public:
  // Opens an existing table: the file (retrying while the handler says so), then the
  // header and descriptors. nullptr after a raised error; the file is closed again.
  static std::unique_ptr<Table> open(const OpenRequest& request);
  // Creates (or empties) the file exclusively and writes an empty table. nullptr
  // after a raised error; what was written stays.
  static std::unique_ptr<Table> create(const NewTable& table);

  // Closes the file without writing anything; close() is the orderly close.
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // --- Structure ---
  const std::string& driver() const { return driver_; }
  const std::string& file_name() const { return path_; }
  // Which file the open reaches (renames and replacements since do not change it).
  os::Result<os::FileId> file_id() const { return file_->id(); }
  bool shared() const { return share_ == os::Share::shared; }
  bool read_only() const { return access_ == os::Access::read; }
  int lock_scheme() const { return scheme_; }
  const std::vector<Field>& fields() const { return fields_; }
  // 1-based position of a field by name (trimmed, upper-cased, at most 63); 0 when absent.
  std::size_t field_position(std::string_view name) const;
  std::uint32_t header_length() const { return header_length_; }
  std::uint32_t record_length() const { return record_length_; }
  bool has_memo_fields() const;

  // --- Cursor ---
  std::uint64_t recno() const { return position_.recno(); }
  bool bof() const { return position_.bof(); }
  bool eof() const { return position_.eof(); }
  // RECCOUNT: in shared mode recomputed from the file size first.
  std::uint64_t record_count();
  // Moves; false when the write back before the move failed (the cursor stays).
  bool go_to(std::int64_t record);
  bool go_top();
  bool skip(std::int64_t count);

  // --- Record ---
  // Loads the current record when not loaded; false after a raised read error.
  bool load() { return buffer_state_ != BufferState::unloaded || load_current(); }
  // NIL: position outside the fields (no error), or a raised failure.
  rt::Value get(std::size_t position);
  // False when the write failed (after the handler's answer).
  bool put(std::size_t position, const rt::Value& value);
  bool deleted();
  bool set_deleted(bool on);
  // The current record's bytes (loaded), and replacing them whole (a raw copy).
  const std::string& record_bytes() const { return buffer_; }
  bool put_record_bytes(std::string_view bytes);
  bool write_back();
  bool append(bool release_others);
  bool commit();
  // Write back, release every lock, the pending header, the flush; then the file is
  // closed. Raised errors do not stop the close.
  void close();
  bool write_header();

  // --- Locks (shared tables; an exclusive table locks nothing and always succeeds) ---
  bool lock_record(std::uint64_t record, bool release_others);
  bool lock_file();
  void unlock_all();
  const std::vector<std::uint32_t>& locked_records() const { return locks_.records(); }
  // The tests read the range registry (tests/engine/table_probe.h).
  friend struct TableProbe;

  // --- Packing (exclusive, writable) ---
  // Calls `progress` after every `every` records read; an exception from it stops the
  // pack and passes on. A pack that another process or an earlier failure left
  // unfinished is finished first.
  bool pack(const std::function<void()>& progress, long long every);
  // Finishes a pack that ended in the middle, from its progress marker beside the
  // table (pack_marker.h). True when there was none or it is finished; false after a
  // raised error (the marker does not fit the table, or a read or write failed).
  bool finish_interrupted_pack();
  // Whether finish_interrupted_pack has run a pass of a pack cut short to its end, since
  // the open. A marker cut short while it was made does not count: no record had moved,
  // the marker is only removed, and the deleted records stay.
  bool finished_interrupted_pack() const { return finished_interrupted_pack_; }

 private:
  enum class LockAction { file_lock, file_unlock, record_lock, record_unlock };
  // The header lock's outcome: held; refused without an error (a lock scheme outside 1
  // to 6 locks nothing); failed after the engine's lock failure was raised.
  enum class HeaderLock { held, refused, failed };
  class HeaderLockScope;

  Table(std::string driver, std::string path, os::File file, os::Share share, os::Access access);
  bool read_structure();
  bool read_header_bytes();
  bool read_descriptors();
  void finish_structure();

  std::uint64_t record_offset(std::uint64_t record) const {
    return header_length_ + (record - 1) * static_cast<std::uint64_t>(record_length_);
  }
  void refresh_count();
  void to_phantom();
  bool buffer_deleted() const { return buffer_[0] == '*'; }
  bool step(std::int64_t count);
  void skip_deleted_forward();
  void back_to_first_visible();
  bool load_current();
  bool read_record(std::uint64_t record);
  bool enable_write();
  bool raise_encode_failure(int verdict, const Field& field);
  void stamp_automatic_fields();
  bool write_end_and_cut();
  HeaderBytes rewritten_header() const;
  void flush_if_hard();

  bool raw_lock(LockAction action, std::uint64_t record = 0);
  HeaderLock lock_header();
  void unlock_header();
  bool release_record_locks();
  void refresh_current(std::uint64_t record);

  struct PackPass;
  struct PendingRun;
  bool write_run(PackPass& pass, PendingRun& run);
  bool pack_records(PackPass& pass, const std::function<void()>& progress, long long every);
  bool finish_pack(PackPass& pass);
  bool run_pack(PackPass& pass, const std::function<void()>& progress, long long every);
  bool raise_io(long long subcode, os::WinCode code);

  std::string driver_;
  std::string path_;
  os::File file_;
  std::unique_ptr<RangeLocks> ranges_;
  os::Share share_;
  os::Access access_;
  int scheme_ = 1;

  HeaderBytes header_{};  // as read; bytes a rewrite does not set are kept
  std::uint32_t header_length_ = 0;
  std::uint32_t record_length_ = 1;
  std::vector<Field> fields_;
  std::vector<std::size_t> automatic_fields_;  // stamped at every record write
  std::string blank_;
  std::string buffer_;

  std::uint64_t count_ = 0;
  Position position_ = Position::phantom(0);
  BufferState buffer_state_ = BufferState::unloaded;
  PendingWork pending_;
  bool finished_interrupted_pack_ = false;

  HeldLocks locks_;
  HeaderLockScope* header_lock_ = nullptr;  // the scope holding the header lock, if any
};

}  // namespace dbf1
