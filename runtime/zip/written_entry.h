// What the writer keeps of each entry until the archive is finished, and the check of
// the archive read back against it. Internal to the writer.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/os/os.h"
#include "runtime/zip/entry.h"
#include "runtime/zip/headers.h"
#include "runtime/zip/outcome.h"

namespace zip {

struct WrittenEntry {
  EntryInfo info;
  // Its central directory header; CRC and sizes accumulate while its pieces are written.
  HeaderFields header;
  std::uint64_t declared_size = 0;
  bool method_decided = false;
};

// Reads the archive back with the strict reader and checks that it holds exactly the
// written entries: every header field the writer chose, and every entry's data, whose
// CRC-32 the reader checks while it inflates.
Status verify_archive(os::FileHandle& file, const std::vector<WrittenEntry>& written);

}  // namespace zip
