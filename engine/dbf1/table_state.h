// The state of an open table, each part a type whose values have names: where the
// cursor stands, what the record buffer holds, what a commit or close still owes the
// file, and the locks the work area holds. Each keeps its own invariant, so the table
// cannot reach a combination it never means: EOF off beside the phantom record, a
// record lock beside the file lock that covers it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace dbf1 {

// Where the cursor stands, and the BOF/EOF edge the last move left.
//
// On a record the edge may be anything: a skip in place keeps the edge it found, also
// when the record it stands on appeared beneath the phantom record since. Off a record
// EOF is always set: on the phantom record (record count + 1, the blank record), and on
// a record another program cut away beneath the cursor, which stands like the phantom
// record (blank, writes ignored) but keeps its number.
class Position {
 public:
  static Position on_record(std::uint64_t record) { return {record, Place::record, false, false}; }
  static Position phantom(std::uint64_t count) { return {count + 1, Place::phantom, true, true}; }
  static Position cut_away(std::uint64_t record) { return {record, Place::cut_away, false, true}; }

  std::uint64_t recno() const { return recno_; }
  bool on_record() const { return place_ == Place::record; }
  bool bof() const { return edge_ == Edge::top || edge_ == Edge::both; }
  bool eof() const { return edge_ == Edge::end || edge_ == Edge::both; }

  void set_bof() { set_edge(true, eof()); }
  void clear_bof() { set_edge(false, eof()); }
  // Only a record leaves the end.
  void clear_eof() { set_edge(bof(), false); }
  // A move in place: the edge the cursor stood at before it.
  void keep_edge(const Position& before) { set_edge(before.bof(), before.eof()); }
  // A pack's pass walks the records beneath the cursor, which keeps its edge.
  void walk_to(std::uint64_t record) {
    recno_ = record;
    place_ = Place::record;
  }

 private:
  enum class Place : unsigned char { record, phantom, cut_away };
  enum class Edge : unsigned char { none, top, end, both };

  Position(std::uint64_t recno, Place place, bool bof, bool eof) : recno_(recno), place_(place) {
    set_edge(bof, eof);
  }
  void set_edge(bool bof, bool eof) {
    if (!on_record()) eof = true;
    edge_ = bof ? (eof ? Edge::both : Edge::top) : (eof ? Edge::end : Edge::none);
  }

  std::uint64_t recno_;
  Place place_;
  Edge edge_ = Edge::none;
};

// What the record buffer holds: nothing yet (the record is read at its first use); the
// current record as read (off a record: the blank record); the current record with
// changes not yet written; a new record, appended and not yet written, whose write
// changes the record count in the header.
enum class BufferState : unsigned char { unloaded, clean, changed, appended };

inline bool unwritten(BufferState state) {
  return state == BufferState::changed || state == BufferState::appended;
}

// What the table still owes the file: the header's rewrite (an append changed the
// record count), and a flush of what was written since the last one (HARDCOMMIT).
class PendingWork {
 public:
  bool header() const { return (due_ & header_bit) != 0; }
  bool flush() const { return (due_ & flush_bit) != 0; }
  void count_changed() { due_ |= header_bit; }
  void wrote() { due_ |= flush_bit; }
  void header_written() { due_ = static_cast<unsigned char>((due_ & ~header_bit) | flush_bit); }
  void flushed() { due_ = static_cast<unsigned char>(due_ & ~flush_bit); }

 private:
  static constexpr unsigned char header_bit = 1, flush_bit = 2;
  unsigned char due_ = 0;
};

// The record and file locks a work area holds: none, records (in the order they were
// taken), or the whole file. Never records beside the file lock: a record lock lies in
// the file lock's range, which this open's registry refuses while one is held.
class HeldLocks {
 public:
  bool file() const { return held_ == Held::file; }
  const std::vector<std::uint32_t>& records() const { return records_; }
  // Newest first: the record just locked is the one most often asked about.
  bool has_record(std::uint64_t record) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
      if (*it == record) return true;
    return false;
  }
  // Under the file lock every record is locked already: nothing is added.
  void add_record(std::uint32_t record) {
    if (file()) return;
    records_.push_back(record);
    held_ = Held::records;
  }
  std::vector<std::uint32_t> take_records() {
    if (!file()) held_ = Held::none;
    return std::exchange(records_, {});
  }
  // Only once the records are released.
  void took_file() {
    if (records_.empty()) held_ = Held::file;
  }
  void released_file() {
    if (file()) held_ = Held::none;
  }

 private:
  enum class Held : unsigned char { none, records, file };
  Held held_ = Held::none;
  std::vector<std::uint32_t> records_;
};

}  // namespace dbf1
