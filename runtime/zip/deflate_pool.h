// The writer's compressing threads. Deflate is the slow part of writing an archive
// (about 31 MB/s a core on table data), and entries, and pieces of one large entry, can
// be compressed independently; everything else (reading the sources, writing the
// archive) stays on the caller's thread, which takes the results back in the order it
// gave the pieces.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zip {

// Up to piece_capacity bytes of one entry. A piece after the first carries, before its
// data, the last 32 KiB of the data before it: deflate's window, which primes the
// compressor so that the pieces' streams join into one stream that compresses as well
// as if it had been made in one go. A piece other than the last ends on a byte boundary
// without the final-block bit (a sync flush), so the streams can simply be concatenated.
struct Piece {
  static constexpr std::size_t window = 32 * 1024;
  static constexpr std::size_t piece_capacity = 1024 * 1024;

  std::size_t entry = 0;  // the writer's index of the entry
  bool first = true;
  bool last = true;
  bool deflate = true;  // compress it (else only its CRC is taken)
  std::vector<unsigned char> input = std::vector<unsigned char>(window + piece_capacity);
  std::size_t history = 0;  // leading window bytes of input
  std::size_t size = 0;     // data bytes after them
  // Results.
  std::vector<unsigned char> output;
  std::size_t output_size = 0;
  std::uint32_t crc32 = 0;  // of the data
  bool failed = false;      // zlib had no memory

  unsigned char* data() { return input.data() + history; }
  const unsigned char* data() const { return input.data() + history; }
};

class Compressor;

class DeflatePool {
 public:
  // `threads` 0: the caller's thread compresses each piece when it takes it.
  DeflatePool(unsigned threads, int level);
  ~DeflatePool();
  DeflatePool(const DeflatePool&) = delete;
  DeflatePool& operator=(const DeflatePool&) = delete;

  void submit(std::unique_ptr<Piece> piece);
  // The oldest submitted piece, once it is done; nullptr when none is queued.
  std::unique_ptr<Piece> take();
  // Pieces submitted and not yet taken.
  std::size_t queued() const;

 private:
  struct Job {
    std::unique_ptr<Piece> piece;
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
