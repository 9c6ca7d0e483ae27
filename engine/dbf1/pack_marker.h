// The progress marker of a pack in place: a small file beside the table ("<name>.pak")
// that exists only while a pack is moving records, and says how far it has come.
//
// A pack that ends in the middle (the process killed, or a record that cannot be read
// or written) leaves the records moved so far in their new places and their old copies
// behind them, so the file holds those records twice. The marker lets the next
// exclusive open finish that pack exactly: after every record it writes, the pass
// stores how many records it has read and kept in one store into a mapped page (no
// system call), so the marker is never behind by more than the one write that the
// finishing pass repeats.
//
// The marker is made, read and removed only while the table is open exclusively, so no
// other program that shares the table meets a marker in the middle of its work.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/os/os.h"

namespace dbf1 {

class PackMarker {
 public:
  // How far a pass has come: records read from record 1, records kept (written in
  // order from record 1).
  struct Progress {
    std::uint64_t read = 0;
    std::uint64_t kept = 0;
  };
  // The table as the pass found it, and the pass's progress.
  struct State {
    std::uint32_t header_length = 0;
    std::uint32_t record_length = 0;
    std::uint64_t records = 0;    // the record count the pass started with
    std::uint64_t file_size = 0;  // the table file's size then
    Progress progress;
  };

  // The marker's file for a table file: the table's name with the extension ".pak".
  static std::string path_for(const std::string& table_path);

  // Makes the marker for a pass, with its first progress. Its bytes are written before
  // they are mapped: a store into a mapped page that the file system has no room for
  // ends the process (SIGBUS), so a disk too full for the marker fails here, with the
  // write's code, and the marker is removed. nullptr when it cannot be made otherwise
  // (the folder refuses a new file, or files cannot be mapped): the pack then runs
  // without one, as packs always did.
  static os::Result<std::unique_ptr<PackMarker>> create(const std::string& table_path, const State& start);
  // Opens the marker a pass left behind, to go on recording; nullptr when there is none
  // or it is not a marker this engine wrote.
  static std::unique_ptr<PackMarker> reopen(const std::string& table_path);
  // Whether a marker lies beside the table (whatever its contents).
  static bool exists(const std::string& table_path);
  // Removes the marker of a table; true when none is left.
  static bool remove(const std::string& table_path);

  ~PackMarker();
  PackMarker(const PackMarker&) = delete;
  PackMarker& operator=(const PackMarker&) = delete;

  State state() const;
  // One 8-byte store: read and kept together, never one without the other.
  void record(Progress progress);

 private:
  explicit PackMarker(std::unique_ptr<os::MappedBytes> bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<os::MappedBytes> bytes_;
};

}  // namespace dbf1
