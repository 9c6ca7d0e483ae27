#include "runtime/zip/deflate_pool.h"

#include <zlib.h>

namespace zip {

// A raw deflate compressor (no zlib or gzip wrapper: ZIP has its own headers), made once
// per thread and reset for every piece.
class Compressor {
 public:
  explicit Compressor(int level) {
    ready_ = deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Compressor() {
    if (ready_) deflateEnd(&stream_);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  bool compress(Piece& piece) {
    if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
    if (piece.history > 0 &&
        deflateSetDictionary(&stream_, piece.input.data(), static_cast<uInt>(piece.history)) != Z_OK)
      return false;
    // The bound holds for a finished stream; a sync flush adds its empty stored block.
    const std::size_t bound = deflateBound(&stream_, static_cast<uLong>(piece.size)) + 16;
    if (piece.output.size() < bound) piece.output.resize(bound);
    stream_.next_in = piece.data();
    stream_.avail_in = static_cast<uInt>(piece.size);
    stream_.next_out = piece.output.data();
    stream_.avail_out = static_cast<uInt>(piece.output.size());
    const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      const int status = deflate(&stream_, flush);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
      piece.output_size = piece.output.size() - stream_.avail_out;
      if (piece.last ? status == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) return true;
      piece.output.resize(piece.output.size() * 2);
      stream_.next_out = piece.output.data() + piece.output_size;
      stream_.avail_out = static_cast<uInt>(piece.output.size() - piece.output_size);
    }
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

namespace {

// Compresses (or only checksums) one piece.
void process(Piece& piece, Compressor& compressor) {
  piece.crc32 =
      static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), piece.data(), static_cast<uInt>(piece.size)));
  piece.output_size = 0;
  piece.failed = piece.deflate && !compressor.compress(piece);
}

}  // namespace

DeflatePool::DeflatePool(unsigned threads, int level) : level_(level) {
  if (threads == 0) own_compressor_ = std::make_unique<Compressor>(level);
  for (unsigned n = 0; n < threads; ++n) threads_.emplace_back([this] { work(); });
}

DeflatePool::~DeflatePool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void DeflatePool::submit(std::unique_ptr<Piece> piece) {
  auto job = std::make_unique<Job>();
  job->piece = std::move(piece);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  work_ready_.notify_one();
}

std::unique_ptr<Piece> DeflatePool::take() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (jobs_.empty()) return nullptr;
  if (threads_.empty()) {
    process(*jobs_.front()->piece, *own_compressor_);
    jobs_.front()->done = true;
    ++started_;
  }
  job_done_.wait(lock, [this] { return jobs_.front()->done; });
  std::unique_ptr<Piece> piece = std::move(jobs_.front()->piece);
  jobs_.pop_front();
  --started_;
  return piece;
}

std::size_t DeflatePool::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

void DeflatePool::work() {
  Compressor compressor(level_);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stopping_ || started_ < jobs_.size(); });
    if (stopping_) return;
    Job& job = *jobs_[started_++];
    lock.unlock();
    process(*job.piece, compressor);
    lock.lock();
    job.done = true;
    job_done_.notify_all();
  }
}

}  // namespace zip
