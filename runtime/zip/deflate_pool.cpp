/*
 * Compresses batches of pieces on worker threads while keeping their order for the caller. submit
 * appends a job to a queue, and each worker takes the first job not yet begun, counted by
 * started_. It compresses that job with its own Compressor outside the lock and marks it done.
 * take waits for the front job, so batches come back in the order submitted, and without threads
 * take compresses the front batch itself.
 */
#include "runtime/zip/deflate_pool.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace zip {

// A raw deflate compressor (no zlib or gzip wrapper: ZIP has its own headers), made once
// per thread and reset for every piece.
class Compressor {
 public:
  explicit Compressor(int level) {
    // A negative window size asks zlib for raw deflate; if setup fails, every compress returns
    // false and the piece is marked failed.
    ready_ = deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Compressor() {
    if (ready_) deflateEnd(&stream_);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  // Appends the piece's deflated data to the batch's output.
  bool compress(Batch& batch, Piece& piece) {
    if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
    // The window bytes before the data become deflate's history, so matches can reach back into
    // the previous piece.
    if (piece.history > 0 && deflateSetDictionary(&stream_, batch.input.data() + piece.input_at,
                                                  static_cast<uInt>(piece.history)) != Z_OK)
      return false;
    // Positions are kept as offsets because the output may move as it grows; next_out is
    // recomputed each round.
    piece.output_at = batch.output.size();
    // The bound holds for a finished stream; a sync flush adds its empty stored block.
    std::size_t room = deflateBound(&stream_, static_cast<uLong>(piece.size)) + 16;
    stream_.next_in = batch.data(piece);
    stream_.avail_in = static_cast<uInt>(piece.size);
    const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      batch.output.resize(piece.output_at + piece.output_size + room);
      stream_.next_out = batch.output.data() + piece.output_at + piece.output_size;
      stream_.avail_out = static_cast<uInt>(room);
      const int status = deflate(&stream_, flush);
      // Z_BUF_ERROR only means deflate could not progress in the room given; the loop grows the
      // room and tries again.
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
      piece.output_size += room - stream_.avail_out;
      // A last piece is done at the stream's end; another is done once all input is taken with
      // space left over, since a full buffer may still have flush output pending.
      if (piece.last ? status == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) break;
      room *= 2;
    }
    batch.output.resize(piece.output_at + piece.output_size);
    return true;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

namespace {

// Compresses (or only checksums) every piece of a batch.
void process(Batch& batch, Compressor& compressor) {
  batch.output.clear();
  for (Piece& piece : batch.pieces) {
    // Every piece gets a CRC, stored ones too; crc32(0, nullptr, 0) yields the starting value.
    piece.crc32 = static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), batch.data(piece), static_cast<uInt>(piece.size)));
    piece.output_size = 0;
    piece.failed = piece.deflate && !compressor.compress(batch, piece);
  }
}

}  // namespace

void ByteBuffer::resize(std::size_t size) {
  if (size > capacity_) {
    // Doubling keeps repeated growth cheap; bytes past the old size are left unset.
    const std::size_t capacity = std::max(size, capacity_ * 2);
    std::unique_ptr<unsigned char[]> grown(new unsigned char[capacity]);
    if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
    bytes_ = std::move(grown);
    capacity_ = capacity;
  }
  // Shrinking keeps the capacity, so a cleared batch reuses its memory.
  size_ = size;
}

Piece& Batch::add(std::size_t history, std::size_t size, std::size_t spare) {
  Piece piece;
  piece.input_at = input.size();
  piece.history = history;
  piece.size = size;
  input.resize(input.size() + history + size + spare);
  // The returned reference lasts only until the next add, since push_back may move the pieces.
  pieces.push_back(piece);
  return pieces.back();
}

DeflatePool::DeflatePool(unsigned threads, int level) : level_(level) {
  // Only a pool without threads needs a compressor of its own; each worker makes one in work.
  if (threads == 0) own_compressor_ = std::make_unique<Compressor>(level);
  for (unsigned n = 0; n < threads; ++n) threads_.emplace_back([this] { work(); });
}

DeflatePool::~DeflatePool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that a worker cannot miss it between its check and its wait.
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void DeflatePool::submit(std::unique_ptr<Batch> batch) {
  auto job = std::make_unique<Job>();
  job->batch = std::move(batch);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  work_ready_.notify_one();
}

std::unique_ptr<Batch> DeflatePool::take() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (jobs_.empty()) return nullptr;
  // No other thread touches the queue, so the front job is done right here; this ++started_
  // matches the --started_ below.
  if (threads_.empty()) {
    process(*jobs_.front()->batch, *own_compressor_);
    jobs_.front()->done = true;
    ++started_;
  }
  // Workers begin jobs from the front, so the front job always starts first; waiting for it alone
  // keeps results in submission order.
  job_done_.wait(lock, [this] { return jobs_.front()->done; });
  std::unique_ptr<Batch> batch = std::move(jobs_.front()->batch);
  jobs_.pop_front();
  // The popped job had begun, so started_ drops by one and still indexes the first unstarted job.
  --started_;
  return batch;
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
    // A worker returns once stopping_ is set, without beginning any job still waiting.
    if (stopping_) return;
    // Each Job lives on the heap, so this reference stays valid while the deque changes, and take
    // cannot pop it before done is set.
    Job& job = *jobs_[started_++];
    lock.unlock();
    process(*job.batch, compressor);
    lock.lock();
    job.done = true;
    // notify_all, because take waits on the front job, which may not be this one.
    job_done_.notify_all();
  }
}

}  // namespace zip
