// Writes one ZIP archive as every unzipper reads it, and proves it before it takes its
// name.
//
// The archive is written under a temporary name beside its final path ("<final>.tmp",
// or "<final>.tmpN" when that exists). finish() writes the central directory, flushes
// the file to the disk, reads it back with the strict reader (every header, the central
// directory against the local headers, every entry inflated and its CRC-32 checked
// against the one taken while it was written) and only then renames it to the final
// path, which it never replaces. Any failure (a source that cannot be read or changes,
// a full disk, a verification that fails) leaves no file under the final name; the
// temporary file is removed when the writer is destroyed without a finished archive.
//
// The format: deflate at the given level, or stored when deflate would not make an
// entry smaller; CRC-32; names in UTF-8 with general purpose bit 11; folders as entries
// ending in "/"; each entry's DOS time and an extended timestamp field with its exact
// second; the read-only attribute (see attributes.h); ZIP64 fields only where an entry
// passes 4 GiB, an offset passes 4 GiB, or the entries reach 65,535; no data
// descriptors, comments or encryption.
//
// Entries are compressed on a few threads of the writer's own (deflate_pool.h); sources
// are read, and the archive written, on the caller's thread, in the order of the calls.
// Memory stays bounded whatever the sizes: a source is read in pieces of 1 MiB, and a
// few pieces per thread are in flight at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/os/os.h"
#include "runtime/zip/entry.h"
#include "runtime/zip/outcome.h"

namespace zip {

struct WriterOptions {
  static constexpr unsigned one_per_processor = ~0u;
  // Compressing threads (up to 8); 0: the caller's thread compresses too.
  unsigned threads = one_per_processor;
  int level = 6;  // deflate level, as `zip -6`
};

class ArchiveWriter {
 public:
  // Fills up to `capacity` bytes of `buffer` with a source's next bytes; 0 at its end.
  using ByteSource = std::function<os::Result<std::size_t>(unsigned char* buffer, std::size_t capacity)>;

  // Starts an archive whose final path is `final_path`: 183 when that path exists
  // already, 3 when its folder is missing, or the code that refused the temporary file.
  static Outcome<std::unique_ptr<ArchiveWriter>> create(const std::string& final_path,
                                                        const WriterOptions& options = WriterOptions());
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Each add returns the first failure of the archive so far (a later call, and
  // finish(), return it again): an entry's name refused (invalid, duplicate), its source
  // failing or changing, or the archive's file refusing a write. The entry's kind in
  // `info` must match the call.
  Status add_folder(const EntryInfo& info);
  // Reads the file's bytes now, from offset 0 to its size when the call begins; the
  // file may be closed when the call returns. A file that ends early or grows meanwhile
  // is a changed source.
  Status add_file(const EntryInfo& info, os::FileHandle& source);
  Status add_bytes(const EntryInfo& info, std::string_view bytes);
  // The source must give exactly `size` bytes.
  Status add_stream(const EntryInfo& info, std::uint64_t size, const ByteSource& source);

  // The entries added so far, in the order of the calls, each with the size and CRC-32
  // of the bytes written for it: what a list of the archive's contents, added as its
  // last entry, needs to say. Writes what is still being compressed first, so the
  // archive's own first failure, if any, is returned instead. finish() still reads
  // every entry back.
  Outcome<Manifest> written_so_far();

  // Completes, verifies and names the archive (see above). The manifest lists every
  // entry in the order of the calls, with the size and CRC-32 read back.
  Outcome<Manifest> finish();

  const std::string& temporary_path() const;

 private:
  class Impl;
  explicit ArchiveWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zip
