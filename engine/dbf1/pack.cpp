// Packing: one pass over the file in place. Every record is read once; a kept record
// is written only when it moves, so records before the first deleted one are never
// rewritten. A pack that stops part way leaves the records moved so far in their new
// places and the header's count as it was: no live record is lost, and the progress
// marker beside the table lets the next exclusive open finish the pass (see
// pack_marker.h).
#include "engine/dbf1/pack_marker.h"
#include "engine/dbf1/table.h"
#include "engine/errors.h"

namespace dbf1 {

// A pass in progress: where it stands and its marker, once records move.
struct Table::PackPass {
  PackMarker::State start;
  std::unique_ptr<PackMarker> marker;
  bool marker_tried = false;
  PackMarker::Progress recorded;  // what the marker says; a finishing pass starts there

  // The first deleted record: records are about to move, and the marker is made. Not 0
  // when the marker's bytes could not be written (a full disk): no record has moved yet,
  // and the pass must stop before one does.
  os::WinCode note_deleted(const std::string& table_path) {
    if (marker_tried) return os::code::ok;
    marker_tried = true;
    auto made = PackMarker::create(table_path, start);
    if (!made.ok()) return made.code();
    marker = std::move(made.value());
    recorded = start.progress;
    return os::code::ok;
  }
  void note_progress() {
    if (marker) marker->record(start.progress);
    recorded = start.progress;
  }
  // How many kept records one write may carry. A pass cut short in the middle of a write
  // is finished from what the marker says: it reads the records after `read` again and
  // writes them from `kept` on. So a write must never reach a record the finishing pass
  // will read: it may cover at most the gap between the two.
  std::uint64_t run_room() const { return recorded.read - recorded.kept; }
};

// Kept records read one by one and written to consecutive places in one call.
struct Table::PendingRun {
  std::string bytes;
  std::uint64_t first = 0;  // the record number the first of them goes to
  std::uint64_t count = 0;
};

namespace {
// A write's size beyond which a longer run saves nothing.
constexpr std::size_t largest_run_bytes = 1 << 20;
}  // namespace

bool Table::write_run(PackPass& pass, PendingRun& run) {
  if (run.count == 0) return true;
  auto put = file_->write_at(record_offset(run.first), run.bytes.data(), run.bytes.size());
  if (!put.ok() || put.value() != run.bytes.size())
    return raise_io(engine::sub::write, put.ok() ? 0 : put.code());
  pending_.wrote();
  run.bytes.clear();
  run.count = 0;
  pass.note_progress();
  return true;
}

// Reads the records after start.progress.read to the record count and moves every
// kept one down over the gaps, a run of them at a time; start.progress follows the
// pass, and the marker follows every write.
bool Table::pack_records(PackPass& pass, const std::function<void()>& progress, long long every) {
  long long since_call = 0;
  PackMarker::Progress& at = pass.start.progress;
  PendingRun run;
  for (std::uint64_t record = at.read + 1; record <= count_; ++record) {
    position_.walk_to(record);
    buffer_state_ = BufferState::unloaded;
    if (!read_record(record)) return false;
    buffer_state_ = BufferState::clean;
    at.read = record;
    if (progress && ++since_call >= every) {
      since_call = 0;
      progress();
    }
    if (buffer_deleted()) {
      if (const os::WinCode failure = pass.note_deleted(path_); failure != os::code::ok)
        return raise_io(engine::sub::write, failure);
      continue;
    }
    ++at.kept;
    if (record == at.kept) continue;
    position_.walk_to(at.kept);
    if (run.count == 0) run.first = at.kept;
    run.bytes += buffer_;
    ++run.count;
    if (run.count >= pass.run_room() || run.bytes.size() >= largest_run_bytes) {
      if (!write_run(pass, run)) return false;
    }
  }
  if (progress && since_call > 0) progress();
  return write_run(pass, run);
}

// The pass's end: the new count, the end-of-file marker and the cut, the header; then
// the marker goes. A failure leaves the marker for the next exclusive open. The cut is
// checked: a file left longer would show the moved records twice at the next open,
// which counts records by the file's size.
bool Table::finish_pack(PackPass& pass) {
  const bool moved = pass.marker != nullptr;
  if (pass.start.progress.kept != pass.start.records || moved) {
    count_ = pass.start.progress.kept;
    if (!write_header()) return false;
    auto size = file_->size();
    if (!size.ok() || size.value() != record_offset(count_ + 1) + 1)
      return raise_io(engine::sub::write, size.ok() ? 0 : size.code());
  }
  pass.marker.reset();
  if (moved) PackMarker::remove(path_);
  return true;
}

bool Table::run_pack(PackPass& pass, const std::function<void()>& progress, long long every) {
  bool whole = false;
  try {
    whole = pack_records(pass, progress, every < 1 ? 1 : every);
  } catch (...) {
    buffer_state_ = BufferState::unloaded;  // the buffer may hold a record of another place
    throw;
  }
  if (!whole) {
    buffer_state_ = BufferState::unloaded;
    return false;
  }
  pass.note_progress();  // every record read: from here on, a finishing pass only cuts
  return finish_pack(pass) && go_to(1);
}

bool Table::pack(const std::function<void()>& progress, long long every) {
  if (read_only()) {
    engine::raise_driver_error(driver_, {engine::sub::write_not_allowed, 0, "", "", 0});
    return false;
  }
  if (shared()) {
    engine::raise_driver_error(driver_, {engine::sub::exclusive_required, 0, "", "", 0});
    return false;
  }
  if (!write_back()) return false;
  // A pass that ended in the middle is finished first; a new pass over its moved
  // records would keep both copies.
  if (!finish_interrupted_pack()) return false;
  auto size = file_->size();
  PackPass pass;
  pass.start = {header_length_, record_length_, count_, size.ok() ? size.value() : 0, {0, 0}};
  return run_pack(pass, progress, every);
}

// Finishes the pack that a marker beside the table describes (see pack_marker.h). The
// marker is trusted only while the file is as that pass left it: the size it started
// with (the pass has not cut it yet), or the size of the cut when every record was read.
// Any other size means another program changed the table since the pass ended: nothing
// is touched, and a corruption error names the marker, for a person to decide.
bool Table::finish_interrupted_pack() {
  if (!PackMarker::exists(path_)) return true;
  refresh_count();  // a pass of this open that stopped may have set a count the file lacks
  PackPass pass;
  pass.marker = PackMarker::reopen(path_);
  pass.marker_tried = true;
  // A marker without its signature was cut short while it was made, before any record
  // moved: the table is whole.
  if (!pass.marker && PackMarker::remove(path_)) return true;
  if (pass.marker) pass.start = pass.marker->state();
  const PackMarker::State& start = pass.start;
  const PackMarker::Progress& at = start.progress;
  auto size = file_->size();
  const bool same_table = pass.marker && start.header_length == header_length_ &&
                          start.record_length == record_length_ && at.kept <= at.read &&
                          at.read <= start.records;
  const bool before_cut = size.ok() && size.value() == start.file_size && count_ == start.records;
  const bool after_cut =
      size.ok() && at.read == start.records && size.value() == record_offset(at.kept + 1) + 1;
  if (!same_table || !(before_cut || after_cut)) {
    engine::raise_driver_error(driver_, {engine::sub::corruption, 0, PackMarker::path_for(path_), "", 0});
    return false;
  }
  // After the cut, only the header is left to write.
  finished_interrupted_pack_ = run_pack(pass, nullptr, 1);
  return finished_interrupted_pack_;
}

}  // namespace dbf1
