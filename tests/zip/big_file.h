// Files of several GiB that cost no disk: sparse, zeros with some noise.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/zip/writer.h"

namespace zip_testing {

// Makes a sparse file of `size` bytes through the layer: zeros, with 64 KiB of noise every
// 64 MiB and at its end, so that it compresses about 500:1 (a file of zeros alone would
// pass the reader's ratio limit, which no real data reaches).
bool make_sparse_file(const std::string& path, std::uint64_t size);

// Archives the file as "KL_001/BIG.DBF" (read through an open of the layer), then a small
// entry after it.
zip::Outcome<zip::Manifest> archive_big_file(const std::string& source, const std::string& archive,
                                             const zip::WriterOptions& options = zip::WriterOptions());

}  // namespace zip_testing
