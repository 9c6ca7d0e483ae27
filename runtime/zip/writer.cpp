#include "runtime/zip/writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "runtime/zip/attributes.h"
#include "runtime/zip/deflate_pool.h"
#include "runtime/zip/end_record.h"
#include "runtime/zip/format.h"
#include "runtime/zip/names.h"
#include "runtime/zip/output_file.h"
#include "runtime/zip/written_entry.h"

namespace zip {

namespace {

// More threads would only add pieces in flight (memory) on a machine this tool runs on.
constexpr unsigned most_threads = 8;
// A temporary name taken by an earlier, interrupted writer is passed over.
constexpr int temporary_names = 100;
// An entry's last piece is read with this much room after it: the read that fills it
// also shows whether the source grew, and reads of files stay large ones (the layer
// serves a small read from a mapping of the whole file, which for a file read once from
// start to end costs more than the read).
constexpr std::size_t end_probe = 128 * 1024;

unsigned thread_count(unsigned asked) {
  if (asked != WriterOptions::one_per_processor) return std::min(asked, most_threads);
  const unsigned processors = std::thread::hardware_concurrency();
  return processors < 2 ? 0 : std::min(processors, most_threads);
}

// The most a deflated entry of `size` bytes can take: deflate's own expansion of
// stored blocks, and a sync flush's few bytes at the end of every piece.
std::uint64_t deflated_bound(std::uint64_t size) {
  return size + size / 1024 + 64 * (size / Piece::most_data + 1);
}

// Names that every unzipper extracts where it should: relative, "/"-separated, UTF-8,
// without "." or "..". Control bytes are left to the extracting side, which knows what
// its file system holds.
bool writable_name(const std::string& name) {
  const NameCheck check = check_name(name, true);
  return (check.hazards & ~unsigned{hazard_control}) == 0 && !check.folder &&
         name.size() < format::overflow16;
}

Outcome<os::File> create_temporary(const std::string& final_path, std::string& temporary) {
  for (int n = 0; n < temporary_names; ++n) {
    temporary = final_path + ".tmp" + (n == 0 ? std::string() : std::to_string(n));
    auto opened = os::platform().open_file(temporary, os::Access::read_write, os::Share::shared,
                                           os::Disposition::create_new);
    if (opened.ok()) return std::move(opened.value());
    if (opened.code() != os::code::file_exists && opened.code() != os::code::already_exists)
      return io_failure(opened.code());
  }
  return io_failure(os::code::file_exists);
}

}  // namespace

class ArchiveWriter::Impl {
 public:
  Impl(std::string final_path, std::string temporary_path, os::File file, const WriterOptions& options)
      : final_path_(std::move(final_path)),
        temporary_path_(std::move(temporary_path)),
        file_(std::move(file)),
        out_(*file_),
        pool_(thread_count(options.threads), options.level),
        most_in_flight_(thread_count(options.threads) + 2) {}

  ~Impl() {
    if (finished_) return;
    file_.reset();
    os::platform().delete_file(temporary_path_);
  }

  Status add(const EntryInfo& info, EntryKind kind, std::uint64_t size, const ByteSource& source) {
    Status registered = register_entry(info, kind, size);
    if (!registered.ok()) return registered;
    const std::size_t index = entries_.size() - 1;
    std::uint64_t left = size;
    bool first = true;
    do {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, Piece::most_data));
      const std::size_t history = first ? 0 : window_.size();
      const bool last = want == left;
      Status room = make_room(history, want);
      if (!room.ok()) return room;
      Batch& batch = *filling_;
      Piece& piece = batch.add(history, want, last ? end_probe : 0);
      piece.entry = index;
      piece.first = first;
      piece.last = last;
      // Once the first piece showed that the data does not compress, the rest is stored.
      const WrittenEntry& entry = entries_[index];
      piece.deflate = want > 0 && !(entry.method_decided && entry.header.method == format::method_stored);
      // No history yet means an empty window, whose data() may be null.
      if (history > 0) std::memcpy(batch.input.data() + piece.input_at, window_.data(), history);
      Status filled = fill(batch.data(piece), want, last ? end_probe : 0, index, source);
      batch.keep(piece);
      if (!filled.ok()) return fail(filled.failure());
      left -= want;
      if (!last) window_.assign(batch.data(piece) + want - Piece::window, batch.data(piece) + want);
      first = false;
    } while (left > 0);
    return done;
  }

  Outcome<Manifest> written_so_far() {
    Status drained = write_all_queued();
    if (!drained.ok()) return drained.failure();
    return manifest();
  }

  Outcome<Manifest> finish() {
    Status drained = write_all_queued();
    if (!drained.ok()) return drained.failure();
    Status closed = write_central_directory();
    if (closed.ok()) closed = verify_archive(*file_, entries_);
    if (!closed.ok()) return fail(closed.failure());
    file_.reset();  // Windows renames no file that is open
    const os::WinCode renamed =
        os::platform().rename_entry(temporary_path_, final_path_, os::Platform::Replace::no);
    if (renamed != os::code::ok) return fail(io_failure(renamed));
    finished_ = true;
    return manifest();
  }

  const std::string& temporary_path() const { return temporary_path_; }

  // Keeps the archive's first failure: every later call returns it.
  Failure fail(Failure failure) {
    if (!failure_) failure_ = std::move(failure);
    return *failure_;
  }

 private:
  Status register_entry(const EntryInfo& info, EntryKind kind, std::uint64_t size) {
    if (failure_) return *failure_;
    if (!writable_name(info.name)) return fail(Failure{Problem::invalid_name, 0, info.name, std::string()});
    WrittenEntry entry;
    entry.info = info;
    entry.info.kind = kind;
    entry.declared_size = size;
    HeaderFields& h = entry.header;
    h.name = kind == EntryKind::folder ? info.name + "/" : info.name;
    if (!names_.insert(h.name).second)
      return fail(Failure{Problem::duplicate_name, 0, h.name, std::string()});
    h.flags = format::flag_utf8;
    h.modified = to_dos(info.modified.local);
    h.external_attributes = written_attributes(kind, info.read_only);
    h.extra = timestamp_extra(info.modified.unix_seconds);
    entries_.push_back(std::move(entry));
    return done;
  }

  // Hands the batch being filled to the threads when the piece would overfill it, and
  // writes finished batches while too many are in flight; then there is a batch to fill.
  Status make_room(std::size_t history, std::size_t size) {
    if (filling_ && filling_->full_for(history, size)) {
      pool_.submit(std::move(filling_));
      filling_ = nullptr;
      while (pool_.queued() >= most_in_flight_) {
        Status written = write_next();
        if (!written.ok()) return written;
      }
    }
    if (!filling_) {
      if (spares_.empty()) {
        filling_ = std::make_unique<Batch>();
      } else {
        filling_ = std::move(spares_.back());
        spares_.pop_back();
      }
    }
    return done;
  }

  // Reads `want` bytes of the source into `data`, and with `probe` bytes of room after
  // them, reads until the source says it has ended: more than `want` bytes means it grew.
  Status fill(unsigned char* data, std::size_t want, std::size_t probe, std::size_t index,
              const ByteSource& source) const {
    std::size_t have = 0;
    while (have < want + probe) {
      auto got = source(data + have, want + probe - have);
      if (!got.ok()) return io_failure(got.code(), entries_[index].info.name);
      if (got.value() == 0) break;
      have += got.value();
      if (have > want) return changed(index, "grew");
    }
    if (have < want) return changed(index, "ended early");
    return done;
  }

  // Hands the batch being filled to the threads and writes every batch in flight.
  Status write_all_queued() {
    if (failure_) return *failure_;
    if (filling_) {
      pool_.submit(std::move(filling_));
      filling_ = nullptr;
    }
    while (pool_.queued() > 0) {
      Status written = write_next();
      if (!written.ok()) return written;
    }
    return done;
  }

  Status changed(std::size_t index, const char* how) const {
    return Failure{Problem::source_changed, 0, entries_[index].info.name, how};
  }

  Status write_next() {
    std::unique_ptr<Batch> batch = pool_.take();
    for (const Piece& piece : batch->pieces) {
      Status written = write_piece(*batch, piece);
      if (!written.ok()) return written;
    }
    batch->clear();
    if (spares_.size() < most_in_flight_) spares_.push_back(std::move(batch));
    return done;
  }

  Status write_piece(const Batch& batch, const Piece& piece) {
    if (piece.failed) return fail(io_failure(os::code::not_enough_memory));
    WrittenEntry& entry = entries_[piece.entry];
    HeaderFields& h = entry.header;
    if (piece.first) {
      Status started = write_local_header(entry, piece);
      if (!started.ok()) return started;
    }
    const bool deflated = h.method == format::method_deflated;
    const std::size_t size = deflated ? piece.output_size : piece.size;
    const unsigned char* data = deflated ? batch.output.data() + piece.output_at : batch.data(piece);
    const os::WinCode code = out_.append(data, size);
    if (code != os::code::ok) return fail(io_failure(code));
    h.crc32 =
        static_cast<std::uint32_t>(crc32_combine(h.crc32, piece.crc32, static_cast<z_off_t>(piece.size)));
    h.compressed_size += size;
    h.size += piece.size;
    return piece.last && !piece.first ? patch_local_header(entry) : done;
  }

  // Decides the entry's method from its first piece, and writes its local header: with
  // its final CRC and sizes when that piece is the whole entry, else with room for them.
  Status write_local_header(WrittenEntry& entry, const Piece& piece) {
    HeaderFields& h = entry.header;
    const bool deflated = piece.deflate && piece.output_size < piece.size;
    h.method = deflated ? format::method_deflated : format::method_stored;
    entry.method_decided = true;
    h.zip64_sizes =
        overflows32(entry.declared_size) || (deflated && overflows32(deflated_bound(entry.declared_size)));
    h.version_needed = h.zip64_sizes ? format::version_zip64 : format::version_deflate;
    h.version_made_by = written_made_by(h.version_needed);
    h.local_offset = out_.position();
    HeaderFields local = h;
    if (piece.last) {
      local.crc32 = piece.crc32;
      local.size = piece.size;
      local.compressed_size = deflated ? piece.output_size : piece.size;
    }
    const std::string bytes = encode_local(local);
    const os::WinCode code = out_.append(bytes.data(), bytes.size());
    return code == os::code::ok ? done : fail(io_failure(code));
  }

  Status patch_local_header(const WrittenEntry& entry) {
    const HeaderFields& h = entry.header;
    if (!h.zip64_sizes && (overflows32(h.size) || overflows32(h.compressed_size)))
      return fail(Failure{Problem::verification_failed, 0, h.name, "entry outgrew its local header"});
    std::string crc, sizes;
    format::Bytes(crc).u32(h.crc32);
    std::uint64_t sizes_at = h.local_offset + 18;
    if (h.zip64_sizes) {
      sizes_at = h.local_offset + format::local_header_size + h.name.size() + 4;
      format::Bytes(sizes).u64(h.size).u64(h.compressed_size);
    } else {
      format::Bytes(sizes).u32(h.compressed_size).u32(h.size);
    }
    os::WinCode code = out_.patch(h.local_offset + 14, crc.data(), crc.size());
    if (code == os::code::ok) code = out_.patch(sizes_at, sizes.data(), sizes.size());
    return code == os::code::ok ? done : fail(io_failure(code));
  }

  Status write_central_directory() {
    CentralDirectoryPlace place;
    place.entries = entries_.size();
    place.offset = out_.position();
    for (WrittenEntry& entry : entries_) {
      HeaderFields& h = entry.header;
      if (overflows32(h.local_offset)) {
        h.version_needed = format::version_zip64;
        h.version_made_by = written_made_by(h.version_needed);
      }
      const std::string bytes = encode_central(h);
      const os::WinCode code = out_.append(bytes.data(), bytes.size());
      if (code != os::code::ok) return io_failure(code);
    }
    place.end = out_.position();
    place.size = place.end - place.offset;
    const std::string end = encode_end_records(place);
    os::WinCode code = out_.append(end.data(), end.size());
    if (code == os::code::ok) code = out_.flush();
    if (code == os::code::ok) code = file_->flush();
    return code == os::code::ok ? done : Status(io_failure(code));
  }

  Manifest manifest() const {
    Manifest listed;
    listed.reserve(entries_.size());
    for (const WrittenEntry& entry : entries_)
      listed.push_back({entry.info, entry.header.size, entry.header.crc32});
    return listed;
  }

  std::string final_path_;
  std::string temporary_path_;
  os::File file_;
  OutputFile out_;
  DeflatePool pool_;
  const std::size_t most_in_flight_;
  std::vector<WrittenEntry> entries_;
  std::unordered_set<std::string> names_;
  std::unique_ptr<Batch> filling_;  // pieces read and not yet handed to the threads
  std::vector<std::unique_ptr<Batch>> spares_;
  std::vector<unsigned char> window_;  // the last 32 KiB of the entry being read
  std::optional<Failure> failure_;
  bool finished_ = false;
};

ArchiveWriter::ArchiveWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ArchiveWriter::~ArchiveWriter() = default;

Outcome<std::unique_ptr<ArchiveWriter>> ArchiveWriter::create(const std::string& final_path,
                                                              const WriterOptions& options) {
  auto existing = os::platform().stat_entry(final_path);
  if (existing.ok()) return io_failure(os::code::already_exists);
  if (existing.code() != os::code::file_not_found) return io_failure(existing.code());
  std::string temporary;
  auto file = create_temporary(final_path, temporary);
  if (!file.ok()) return file.failure();
  auto impl = std::make_unique<Impl>(final_path, temporary, std::move(file.value()), options);
  return std::unique_ptr<ArchiveWriter>(new ArchiveWriter(std::move(impl)));
}

Status ArchiveWriter::add_folder(const EntryInfo& info) {
  return impl_->add(info, EntryKind::folder, 0,
                    [](unsigned char*, std::size_t) { return os::Result<std::size_t>(0); });
}

Status ArchiveWriter::add_file(const EntryInfo& info, os::FileHandle& source) {
  auto size = source.size();
  if (!size.ok()) return impl_->fail(io_failure(size.code(), info.name));
  std::uint64_t offset = 0;
  return impl_->add(info, EntryKind::file, size.value(), [&](unsigned char* buffer, std::size_t capacity) {
    auto got = source.read_at(offset, buffer, capacity);
    if (got.ok()) offset += got.value();
    return got;
  });
}

Status ArchiveWriter::add_bytes(const EntryInfo& info, std::string_view bytes) {
  std::size_t at = 0;
  return impl_->add(info, EntryKind::file, bytes.size(), [&](unsigned char* buffer, std::size_t capacity) {
    const std::size_t n = std::min(capacity, bytes.size() - at);
    if (n > 0) std::memcpy(buffer, bytes.data() + at, n);  // an empty view's data() may be null
    at += n;
    return os::Result<std::size_t>(n);
  });
}

Status ArchiveWriter::add_stream(const EntryInfo& info, std::uint64_t size, const ByteSource& source) {
  return impl_->add(info, EntryKind::file, size, source);
}

Outcome<Manifest> ArchiveWriter::written_so_far() { return impl_->written_so_far(); }

Outcome<Manifest> ArchiveWriter::finish() { return impl_->finish(); }

const std::string& ArchiveWriter::temporary_path() const { return impl_->temporary_path(); }

}  // namespace zip
