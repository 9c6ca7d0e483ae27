// The archive module's tests: trees of entries written as archives and read back, with
// their bytes made on the fly (a 4 GiB entry needs no 4 GiB of memory).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/zip/entry.h"
#include "runtime/zip/outcome.h"
#include "runtime/zip/reader.h"
#include "runtime/zip/writer.h"

namespace zip_testing {

// What an entry's bytes look like: table records (deflate pays), noise (it does not),
// zeros.
enum class Shape { table, noise, zeros };

// The bytes of an entry, the same for the same seed wherever they are asked for.
class Bytes {
 public:
  Bytes(Shape shape, std::uint64_t seed) : shape_(shape), seed_(seed) {}
  void fill(std::uint64_t offset, unsigned char* out, std::size_t n) const;
  // A source for the writer that gives `size` bytes.
  zip::ArchiveWriter::ByteSource source(std::uint64_t size) const;
  std::uint32_t crc32(std::uint64_t size) const;

 private:
  Shape shape_;
  std::uint64_t seed_;
};

struct TreeEntry {
  std::string name;  // without a folder's trailing "/"
  zip::EntryKind kind = zip::EntryKind::file;
  std::uint64_t size = 0;
  Shape shape = Shape::table;
  bool read_only = false;
  zip::EntryTime modified;

  Bytes bytes() const;
  zip::EntryInfo info() const;
  std::string stored_name() const { return kind == zip::EntryKind::folder ? name + "/" : name; }
};

struct Tree {
  std::string name;
  std::vector<TreeEntry> entries;
  bool zip64 = false;  // ZIP64 records expected
};

// The trees every round trip covers: empty folders, Croatian and control-byte names,
// zero-byte and read-only files, deep nesting, entries over several pieces, odd times,
// 70,000 entries.
std::vector<Tree> round_trip_trees();

// A folder entry and a file entry with a time of their own, for trees built in tests.
TreeEntry folder(const std::string& name);
TreeEntry file(const std::string& name, std::uint64_t size, Shape shape = Shape::table);

zip::Outcome<zip::Manifest> write_tree(const Tree& tree, const std::string& path,
                                       const zip::WriterOptions& options = zip::WriterOptions());

// Adds the folder `name` below `root` and everything in it to the archive, as the purge
// will: depth first in the layer's listing order, each file read through an open of the
// layer, its local time and read-only attribute from the listing and its UTC seconds
// from `utc_of` (given the file's path).
using UtcOf = std::function<std::optional<std::int64_t>(const std::string& path)>;
zip::Status add_listed_folder(zip::ArchiveWriter& writer, const std::string& root, const std::string& name,
                              const UtcOf& utc_of);

// Adds the folder `name` of the open folder `parent`, under the archive name `inside`,
// and everything in it, read through open folders as the purge reads a client's folder:
// each file opened by its folder for reading, never through a link, with the exact time
// and the read-only attribute its folder lists.
zip::Status add_open_folder(zip::ArchiveWriter& writer, os::FolderHandle& parent, const std::string& name,
                            const std::string& inside);

// Reads an entry whole (for small entries).
std::string read_entry(const zip::ArchiveReader& reader, std::size_t index);

// Compares an archive read back with the tree it was written from; "" when they agree,
// else what differs first.
std::string difference(const zip::ArchiveReader& reader, const Tree& tree);

// What an independent reader must find of an entry, as one line of text: the name in
// hex, "d" or "f", size, CRC-32, read-only (0 or 1), UTC seconds of the extended
// timestamp ("-" when none is stored), DOS date and DOS time.
std::string expected_line(const zip::ManifestEntry& entry);
std::string expected_line(const TreeEntry& wanted);

// A file entry's info with no time of its own.
zip::EntryInfo file_info(const std::string& name);

// Whether the archive's last bytes hold a ZIP64 end of central directory locator.
bool has_zip64_end(const std::string& path);

// `size` bytes of table records.
std::string table_bytes(std::size_t size);

// Whether an entry exists at the path.
bool exists(const std::string& path);

// A file opened for reading through the layer, or nullptr.
os::File open_for_reading(const std::string& path);

// A file in memory that can say it is larger or smaller than its bytes, and fail reads.
class MemoryFile final : public os::FileHandle {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}
  std::uint64_t size_said = 0;   // the size size() gives, when not 0
  os::WinCode size_failure = 0;  // size() fails with it, when not 0
  os::WinCode read_failure = 0;  // every read fails with it, when not 0

  os::Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t n) override;
  os::Result<std::size_t> write_at(std::uint64_t, const void*, std::size_t) override {
    return os::Result<std::size_t>::failure(os::code::access_denied);
  }
  os::Result<std::uint64_t> size() override;
  os::WinCode truncate(std::uint64_t) override { return os::code::access_denied; }
  os::WinCode flush() override { return os::code::ok; }
  os::WinCode lock(std::uint64_t, std::uint64_t, os::LockWait) override { return os::code::ok; }
  os::WinCode unlock(std::uint64_t, std::uint64_t) override { return os::code::ok; }
  bool opened_shared() const override { return true; }
  os::Result<os::FileId> id() const override {
    return os::Result<os::FileId>::failure(os::code::invalid_function);
  }

 private:
  std::string bytes_;
  std::uint64_t size_;
};

// A platform whose opened files lose a bit on the way: one byte of the archive changes
// as it is written, or as it is read back, or the flush to the disk fails.
class CorruptingPlatform final : public os::PlatformWrapper {
 public:
  CorruptingPlatform() : os::PlatformWrapper(os::native_platform()) {}
  static constexpr std::uint64_t nowhere = UINT64_MAX;
  std::uint64_t written_flip_at = nowhere;  // archive offset of the byte changed when written
  std::uint64_t read_flip_at = nowhere;     // archive offset of the byte changed when read
  os::WinCode flush_failure = 0;

  os::Result<os::File> open_file(const std::string& path, os::Access access, os::Share share,
                                 os::Disposition disposition) override;
};

}  // namespace zip_testing
