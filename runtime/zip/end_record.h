// The end of central directory record, with its ZIP64 record and locator when the
// archive has them: where the central directory lies and how many entries it holds.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/os/os.h"
#include "runtime/zip/outcome.h"

namespace zip {

struct CentralDirectoryPlace {
  std::uint64_t entries = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  // Where the records after the central directory begin: the directory must end here.
  std::uint64_t end = 0;
};

// Finds the end record: the last one whose comment reaches exactly the end of the file.
// Refuses archives split over several disks, and end records that contradict their
// ZIP64 record. `file_size` is the archive's size.
Outcome<CentralDirectoryPlace> find_central_directory(os::FileHandle& file, std::uint64_t file_size);

// Writes the end records for a central directory, ZIP64's only when a count or an offset
// needs them.
std::string encode_end_records(const CentralDirectoryPlace& place);

// Reads exactly n bytes at offset: an io failure when the read fails, a malformed
// archive when the file ends first.
Outcome<std::string> read_exact(os::FileHandle& file, std::uint64_t offset, std::size_t n);

}  // namespace zip
