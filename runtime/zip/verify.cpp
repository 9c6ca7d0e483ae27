#include <cstdint>

#include "runtime/zip/reader.h"
#include "runtime/zip/written_entry.h"

namespace zip {

namespace {

Failure mismatch(const std::string& entry, std::string detail) {
  return Failure{Problem::verification_failed, 0, entry, std::move(detail)};
}

// What a failure of the reader means here: the file system's refusal stays what it is;
// anything else is an archive that is not what was written.
Failure verification_failure(const Failure& failure) {
  return failure.problem == Problem::io ? failure : mismatch(failure.entry, failure.describe());
}

// The first header field in which the entry read back differs from the one written.
std::string differing_field(const Entry& read, const WrittenEntry& written) {
  const HeaderFields& h = written.header;
  if (read.name != h.name) return "name";
  if (read.kind != written.info.kind) return "kind";
  if (read.read_only != written.info.read_only) return "read-only attribute";
  if (read.method != h.method) return "method";
  if (read.flags != h.flags) return "flags";
  if (read.crc32 != h.crc32) return "CRC";
  if (read.size != h.size || read.size != written.declared_size) return "size";
  if (read.compressed_size != h.compressed_size) return "compressed size";
  if (read.local_offset != h.local_offset) return "offset";
  if (read.external_attributes != h.external_attributes) return "attributes";
  if (!(read.dos_time == h.modified)) return "DOS time";
  if (read.unix_modified != extended_mtime(*parse_extra(h.extra))) return "extended timestamp";
  return std::string();
}

}  // namespace

Status verify_archive(os::FileHandle& file, const std::vector<WrittenEntry>& written) {
  Limits limits;
  limits.max_entries = written.size();
  limits.max_central_directory_bytes = UINT64_MAX;
  limits.max_ratio = 0;  // the writer knows its data: a file of zeros is no bomb
  auto reader = ArchiveReader::open(file, limits);
  if (!reader.ok()) return verification_failure(reader.failure());
  const std::vector<Entry>& entries = reader->entries();
  if (entries.size() != written.size()) return mismatch(std::string(), "entry count");
  for (std::size_t n = 0; n < entries.size(); ++n) {
    const std::string differs = differing_field(entries[n], written[n]);
    if (!differs.empty()) return mismatch(entries[n].name, differs);
  }
  const ArchiveReader::Sink discard = [](const unsigned char*, std::size_t) { return os::code::ok; };
  for (std::size_t n = 0; n < entries.size(); ++n) {
    Status read = reader->read(n, discard);
    if (!read.ok()) return verification_failure(read.failure());
  }
  return done;
}

}  // namespace zip
