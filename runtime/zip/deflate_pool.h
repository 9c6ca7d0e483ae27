// The writer's compressing threads. Deflate is the slow part of writing an archive
// (about 31 MB/s a core on table data), and entries, and pieces of one large entry, can
// be compressed independently; everything else (reading the sources, writing the
// archive) stays on the caller's thread, which takes the results back in the order it
// gave them.
//
// Work travels in batches of about a megabyte: many small entries share one batch, a
// large entry is cut into pieces of a megabyte, one a batch. Handing a batch to a thread
// and back costs a few system calls (many more under Wine), too many for every small file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zip {

// One entry's data, or one piece of it. A piece after the first carries, before its
// data, the last 32 KiB of the data before it: deflate's window, which primes the
// compressor so that the pieces' streams join into one stream that compresses as well
// as if it had been made in one go. A piece other than the last ends on a byte boundary
// without the final-block bit (a sync flush), so the streams can simply be concatenated.
struct Piece {
  static constexpr std::size_t window = 32 * 1024;
  static constexpr std::size_t most_data = 1024 * 1024;

  std::size_t entry = 0;  // the writer's index of the entry
  bool first = true;
  bool last = true;
  bool deflate = true;       // compress it (else only its CRC is taken)
  std::size_t input_at = 0;  // where its window begins in the batch's input
  std::size_t history = 0;   // window bytes before its data
  std::size_t size = 0;      // data bytes
  // Results.
  std::size_t output_at = 0;  // where its deflated data begins in the batch's output
  std::size_t output_size = 0;
  std::uint32_t crc32 = 0;  // of the data
  bool failed = false;      // zlib had no memory
};

// Bytes that grow as a vector does, but are never set to zero first: every byte is
// read from a source or written by deflate before it is used.
class ByteBuffer {
 public:
  unsigned char* data() { return bytes_.get(); }
  const unsigned char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  void resize(std::size_t size);
  void clear() { size_ = 0; }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct Batch {
  static constexpr std::size_t target_bytes = Piece::most_data;
  static constexpr std::size_t most_pieces = 4096;

  std::vector<Piece> pieces;
  ByteBuffer input;  // each piece's window and data, one after another
  ByteBuffer output;

  // Whether a piece of `size` data bytes (after `history` window bytes) should wait for
  // the next batch.
  bool full_for(std::size_t history, std::size_t size) const {
    return !pieces.empty() && (input.size() + history + size > target_bytes || pieces.size() >= most_pieces);
  }
  // Adds a piece and makes room for its window, its data and `spare` bytes after them;
  // the caller fills them and gives the spare room back (keep).
  Piece& add(std::size_t history, std::size_t size, std::size_t spare);
  // Ends the input after the piece's data (the last piece added).
  void keep(const Piece& piece) { input.resize(piece.input_at + piece.history + piece.size); }
  const unsigned char* data(const Piece& piece) const {
    return input.data() + piece.input_at + piece.history;
  }
  unsigned char* data(const Piece& piece) { return input.data() + piece.input_at + piece.history; }
  void clear() {
    pieces.clear();
    input.clear();
    output.clear();
  }
};

class Compressor;

class DeflatePool {
 public:
  // `threads` 0: the caller's thread compresses each batch when it takes it.
  DeflatePool(unsigned threads, int level);
  ~DeflatePool();
  DeflatePool(const DeflatePool&) = delete;
  DeflatePool& operator=(const DeflatePool&) = delete;

  void submit(std::unique_ptr<Batch> batch);
  // The oldest submitted batch, once it is done; nullptr when none is queued.
  std::unique_ptr<Batch> take();
  // Batches submitted and not yet taken.
  std::size_t queued() const;

 private:
  struct Job {
    std::unique_ptr<Batch> batch;
    bool done = false;
  };
  void work();

  const int level_;
  std::unique_ptr<Compressor> own_compressor_;  // the caller's, when there are no threads
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<std::unique_ptr<Job>> jobs_;
  std::size_t started_ = 0;  // jobs at the front that a thread has begun
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zip
