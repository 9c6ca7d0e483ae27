// The strict archive reader: it treats every archive as hostile until it has proved
// otherwise.
//
// open() reads every header before any data is inflated, and refuses, naming the
// reason: an archive without a well-placed end record, split over several disks,
// encrypted entries, methods other than stored and deflated, flag bits it does not know,
// records that do not parse or lie outside their space, a central directory whose
// entries and local headers disagree (name, flags, method, CRC, sizes, data descriptor),
// entries whose bytes overlap one another or the central directory, more entries or a
// larger central directory than the limits allow, and more declared inflated bytes than
// deflate can give real data (the ratio limit, over the whole archive and per entry).
//
// read() then streams one entry's data, counting inflated bytes as they come: the entry
// is refused the moment it passes its declared size, when it ends short of it, when the
// deflate stream does not end exactly at the end of its compressed bytes, and when the
// CRC-32 differs. Its sink receives no byte beyond the declared size.
//
// Entry names are given raw (check_name in names.h splits them and finds their hazards);
// links, devices and other special entries are classified (attributes.h), not refused:
// both are the extracting caller's policy.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/os/os.h"
#include "runtime/zip/dos_time.h"
#include "runtime/zip/entry.h"
#include "runtime/zip/outcome.h"

namespace zip {

struct Entry {
  std::string name;   // as stored: bytes, "/" between components, a folder's ending in "/"
  bool utf8 = false;  // the name is marked UTF-8 (general purpose bit 11)
  EntryKind kind = EntryKind::file;
  std::string why_special;  // for links and special entries: which field says so
  bool read_only = false;
  std::optional<std::uint32_t> unix_mode;
  // The local time of the DOS fields (when they name a real time) and the exact UTC
  // seconds of an extended timestamp field (when there is one).
  std::optional<os::LocalDateTime> dos_modified;
  std::optional<std::int64_t> unix_modified;
  DosTime dos_time;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::uint16_t version_made_by = 0;
  std::uint16_t version_needed = 0;  // 45 where ZIP64 fields carry the sizes or the offset
  std::uint32_t external_attributes = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t size = 0;  // declared uncompressed bytes
  std::uint64_t compressed_size = 0;
  std::uint64_t local_offset = 0;
  std::uint64_t data_offset = 0;
  std::uint64_t end_offset = 0;  // after its data and data descriptor
};

struct Limits {
  std::uint64_t max_entries = 250000;
  // Bounds the memory the headers take: the central directory is read whole.
  std::uint64_t max_central_directory_bytes = 64ull << 20;
  // Declared inflated bytes per archive byte, over the whole archive; 0 for no bound.
  // Deflate gives at most 1032:1, and real data far less.
  std::uint64_t max_ratio = 1000;
};

class ArchiveReader {
 public:
  // Reads and checks every header of the archive in `file`, which must stay open while
  // the reader is used.
  static Outcome<ArchiveReader> open(os::FileHandle& file, const Limits& limits = Limits());

  const std::vector<Entry>& entries() const { return entries_; }
  // The sum of the entries' declared sizes: the free space an extraction needs.
  std::uint64_t declared_bytes() const { return declared_bytes_; }
  std::uint64_t archive_bytes() const { return archive_bytes_; }

  // Receives an entry's bytes in order; a code other than 0 stops the read, which then
  // fails with that code.
  using Sink = std::function<os::WinCode(const unsigned char* data, std::size_t size)>;
  // Streams entry `index` into the sink (nothing for folders), with every check above.
  Status read(std::size_t index, const Sink& sink) const;

 private:
  explicit ArchiveReader(os::FileHandle& file) : file_(&file) {}
  friend class ArchiveOpening;

  os::FileHandle* file_;
  std::vector<Entry> entries_;
  std::uint64_t declared_bytes_ = 0;
  std::uint64_t archive_bytes_ = 0;
};

}  // namespace zip
