/*
 * Builds the input for the big-entry tests. make_sparse_file sets the file's size first, then
 * writes 64 KiB of seeded noise every 64 MiB and at the very end, so most of the file can stay as
 * holes while its contents still vary. archive_big_file adds that file and a small "after" entry
 * to a new archive and returns the manifest that finish produces.
 */
#include "tests/zip/big_file.h"

#include <algorithm>
#include <vector>

#include "tests/zip/zip_fixture.h"

namespace zip_testing {

bool make_sparse_file(const std::string& path, std::uint64_t size) {
  auto file = os::platform().open_file(path, os::Access::read_write, os::Share::shared,
                                       os::Disposition::create_always);
  // Truncating to the full size first means every stretch not written below can stay a hole.
  if (!file.ok() || file.value()->truncate(size) != os::code::ok) return false;
  constexpr std::uint64_t step = 64 << 20;
  std::vector<unsigned char> noise(64 << 10);
  const Bytes bytes(Shape::noise, 42);
  for (std::uint64_t at = 0; at < size; at += step) {
    // Pulls the piece's start back so it ends within the file: with a step of 64 MiB, any start
    // closer than 64 KiB to the end moves to size - 65536.
    const std::uint64_t where = std::min(at, size - std::min<std::uint64_t>(size, noise.size()));
    bytes.fill(where, noise.data(), noise.size());
    auto written = file.value()->write_at(where, noise.data(), noise.size());
    if (!written.ok() || written.value() != noise.size()) return false;
  }
  // The end of the file is always data, here the bytes left in the buffer from the loop's last
  // piece.
  auto last = file.value()->write_at(size - noise.size(), noise.data(), noise.size());
  return last.ok();
}

zip::Outcome<zip::Manifest> archive_big_file(const std::string& source, const std::string& archive,
                                             const zip::WriterOptions& options) {
  auto writer = zip::ArchiveWriter::create(archive, options);
  if (!writer.ok()) return writer.failure();
  os::File file = open_for_reading(source);
  // A source that cannot be opened is reported as file_not_found with its path.
  if (!file) return zip::io_failure(os::code::file_not_found, source);
  zip::Status added = writer.value()->add_file(file_info("KL_001/BIG.DBF"), *file);
  // The second entry is added only if the first succeeded, and both results share one status.
  if (added.ok()) added = writer.value()->add_bytes(file_info("KL_001/after.txt"), "after");
  if (!added.ok()) return added.failure();
  return writer.value()->finish();
}

}  // namespace zip_testing
