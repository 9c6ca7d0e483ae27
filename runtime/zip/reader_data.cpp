// ArchiveReader::read: one entry's data streamed, counted and checked as it comes.
#include <zlib.h>

#include <algorithm>
#include <memory>

#include "runtime/zip/format.h"
#include "runtime/zip/reader.h"

namespace zip {

namespace {

constexpr std::size_t block_size = 64 * 1024;

Failure fault(Problem problem, const Entry& entry, std::string detail = std::string()) {
  return Failure{problem, 0, entry.name, std::move(detail)};
}

// Hands an entry's bytes to the sink, refusing the first byte past the declared size.
class CountingSink {
 public:
  CountingSink(const Entry& entry, const ArchiveReader::Sink& sink) : entry_(entry), sink_(sink) {}

  Status take(const unsigned char* data, std::size_t size) {
    if (size == 0) return done;
    if (size > entry_.size - count_) return fault(Problem::size_exceeded, entry_);
    crc_ = crc32(crc_, data, static_cast<uInt>(size));
    count_ += size;
    const os::WinCode code = sink_(data, size);
    if (code != os::code::ok) return io_failure(code, entry_.name);
    return done;
  }

  Status finish() const {
    if (count_ != entry_.size) return fault(Problem::size_short, entry_);
    if (crc_ != entry_.crc32) return fault(Problem::crc_mismatch, entry_);
    return done;
  }

 private:
  const Entry& entry_;
  const ArchiveReader::Sink& sink_;
  std::uint64_t count_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
};

// The size of a buffer for `wanted` bytes: at most a block. Buffers are left
// uninitialised, as they are filled before they are read (and an archive of many small
// entries reads many).
std::size_t buffer_size(std::uint64_t wanted) {
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(wanted, 1, block_size));
}

// The entry's compressed bytes, block by block.
class CompressedBytes {
 public:
  CompressedBytes(os::FileHandle& file, const Entry& entry)
      : file_(file),
        entry_(entry),
        offset_(entry.data_offset),
        left_(entry.compressed_size),
        capacity_(buffer_size(entry.compressed_size)),
        buffer_(new unsigned char[capacity_]) {}

  std::uint64_t left() const { return left_; }

  // The next block: `size` bytes at data(), none when the entry's bytes are used up.
  Status next(std::size_t& size) {
    size = static_cast<std::size_t>(std::min<std::uint64_t>(left_, capacity_));
    std::size_t got = 0;
    while (got < size) {
      auto read = file_.read_at(offset_ + got, buffer_.get() + got, size - got);
      if (!read.ok()) return io_failure(read.code(), entry_.name);
      if (read.value() == 0) return fault(Problem::size_short, entry_, "archive ends early");
      got += read.value();
    }
    offset_ += size;
    left_ -= size;
    return done;
  }
  unsigned char* data() { return buffer_.get(); }

 private:
  os::FileHandle& file_;
  const Entry& entry_;
  std::uint64_t offset_;
  std::uint64_t left_;
  std::size_t capacity_;
  std::unique_ptr<unsigned char[]> buffer_;
};

Status copy_stored(CompressedBytes& in, CountingSink& out) {
  while (in.left() > 0) {
    std::size_t size = 0;
    Status read = in.next(size);
    if (!read.ok()) return read;
    Status taken = out.take(in.data(), size);
    if (!taken.ok()) return taken;
  }
  return done;
}

class Inflater {
 public:
  Inflater() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates the whole deflate stream, which must end exactly with the entry's bytes.
  Status run(CompressedBytes& in, CountingSink& out, const Entry& entry) {
    if (!ready_) return io_failure(os::code::not_enough_memory, entry.name);
    // One byte beyond the declared size is room enough to see an entry pass it.
    const std::size_t capacity = buffer_size(entry.size + 1);
    std::unique_ptr<unsigned char[]> inflated(new unsigned char[capacity]);
    // After a call that filled the output, zlib may hold more output for the same input.
    bool output_full = false;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
      if (stream_.avail_in == 0 && !output_full) {
        if (in.left() == 0) return fault(Problem::bad_data, entry, "deflate stream cut short");
        std::size_t size = 0;
        Status read = in.next(size);
        if (!read.ok()) return read;
        stream_.next_in = in.data();
        stream_.avail_in = static_cast<uInt>(size);
      }
      stream_.next_out = inflated.get();
      stream_.avail_out = static_cast<uInt>(capacity);
      status = inflate(&stream_, Z_NO_FLUSH);
      output_full = stream_.avail_out == 0;
      if (status == Z_BUF_ERROR && stream_.avail_in == 0) continue;  // it needs more input
      if (status == Z_MEM_ERROR) return io_failure(os::code::not_enough_memory, entry.name);
      if (status != Z_OK && status != Z_STREAM_END) return fault(Problem::bad_data, entry, zError(status));
      Status taken = out.take(inflated.get(), capacity - stream_.avail_out);
      if (!taken.ok()) return taken;
    }
    if (stream_.avail_in != 0 || in.left() != 0)
      return fault(Problem::bad_data, entry, "bytes after the end of the deflate stream");
    return done;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

}  // namespace

Status ArchiveReader::read(std::size_t index, const Sink& sink) const {
  if (index >= entries_.size()) return io_failure(os::code::invalid_parameter);
  const Entry& entry = entries_[index];
  CompressedBytes in(*file_, entry);
  CountingSink out(entry, sink);
  Status copied =
      entry.method == format::method_stored ? copy_stored(in, out) : Inflater().run(in, out, entry);
  if (!copied.ok()) return copied;
  return out.finish();
}

}  // namespace zip
