#include "engine/dbf1/pack_marker.h"

#include <atomic>
#include <cstring>

#include "engine/dbf1/layout.h"

namespace dbf1 {

namespace {

// The marker's 48 bytes: a signature (written last, so that a marker cut short by the
// end of the process is never taken for one), the table's header and record lengths,
// its record count and file size at the start (little-endian), and the progress word:
// records read in the high half, records kept in the low half, in the machine's byte
// order (only this engine on this machine reads it back). Record counts fit 32 bits.
constexpr char signature[8] = {'D', 'V', 'K', 'P', 'A', 'C', 'K', '1'};
constexpr std::size_t marker_size = 48;
namespace at_marker {
constexpr std::size_t header_length = 8, record_length = 12, records = 16, file_size = 24, progress = 32;
}

std::uint64_t get_u64(const unsigned char* p) {
  return static_cast<std::uint64_t>(get_u32(p)) | static_cast<std::uint64_t>(get_u32(p + 4)) << 32;
}

void put_u64(unsigned char* p, std::uint64_t value) {
  put_u32(p, static_cast<std::uint32_t>(value));
  put_u32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

std::atomic_ref<std::uint64_t> progress_word(unsigned char* bytes) {
  return std::atomic_ref<std::uint64_t>(*reinterpret_cast<std::uint64_t*>(bytes + at_marker::progress));
}

// Opens the marker file with the disposition; nullptr when it cannot be.
os::File open_marker(const std::string& path, os::Disposition disposition) {
  // A shared open: the table's exclusive open already keeps every other pack out, and
  // an exclusive one would first look through every process's open files.
  auto opened = os::platform().open_file(path, os::Access::read_write, os::Share::shared, disposition);
  return opened.ok() ? std::move(opened.value()) : nullptr;
}

std::unique_ptr<os::MappedBytes> map_marker(os::File file) {
  if (!file) return nullptr;
  auto mapped = file->map(marker_size);
  return mapped.ok() ? std::move(mapped.value()) : nullptr;
}

}  // namespace

std::string PackMarker::path_for(const std::string& table_path) {
  const std::size_t separator = table_path.find_last_of("\\/:");
  const std::size_t name = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t dot = table_path.rfind('.');
  return (dot != std::string::npos && dot >= name ? table_path.substr(0, dot) : table_path) + ".pak";
}

os::Result<std::unique_ptr<PackMarker>> PackMarker::create(const std::string& table_path,
                                                           const State& start) {
  using Made = os::Result<std::unique_ptr<PackMarker>>;
  const std::string path = path_for(table_path);
  os::File file = open_marker(path, os::Disposition::create_always);
  if (file) {
    constexpr unsigned char zeros[marker_size] = {};
    auto reserved = file->write_at(0, zeros, marker_size);
    if (!reserved.ok() || reserved.value() != marker_size) {
      file.reset();
      os::platform().delete_file(path);
      return Made::failure(reserved.ok() ? os::code::disk_full : reserved.code());
    }
  }
  auto mapped = map_marker(std::move(file));
  if (!mapped) {
    os::platform().delete_file(path);
    return Made(nullptr);
  }
  unsigned char* bytes = mapped->data();
  put_u32(bytes + at_marker::header_length, start.header_length);
  put_u32(bytes + at_marker::record_length, start.record_length);
  put_u64(bytes + at_marker::records, start.records);
  put_u64(bytes + at_marker::file_size, start.file_size);
  std::unique_ptr<PackMarker> marker(new PackMarker(std::move(mapped)));
  marker->record(start.progress);
  std::atomic_thread_fence(std::memory_order_release);
  std::memcpy(bytes, signature, sizeof signature);
  return marker;
}

std::unique_ptr<PackMarker> PackMarker::reopen(const std::string& table_path) {
  auto mapped = map_marker(open_marker(path_for(table_path), os::Disposition::open_existing));
  if (!mapped || std::memcmp(mapped->data(), signature, sizeof signature) != 0) return nullptr;
  return std::unique_ptr<PackMarker>(new PackMarker(std::move(mapped)));
}

bool PackMarker::exists(const std::string& table_path) {
  return os::platform().stat_entry(path_for(table_path)).ok();
}

bool PackMarker::remove(const std::string& table_path) {
  const os::WinCode code = os::platform().delete_file(path_for(table_path));
  return code == os::code::ok || code == os::code::file_not_found;
}

PackMarker::~PackMarker() = default;

PackMarker::State PackMarker::state() const {
  const unsigned char* bytes = bytes_->data();
  State state;
  state.header_length = get_u32(bytes + at_marker::header_length);
  state.record_length = get_u32(bytes + at_marker::record_length);
  state.records = get_u64(bytes + at_marker::records);
  state.file_size = get_u64(bytes + at_marker::file_size);
  const std::uint64_t word = progress_word(bytes_->data()).load(std::memory_order_acquire);
  state.progress = {word >> 32, word & 0xFFFFFFFFu};
  return state;
}

void PackMarker::record(Progress progress) {
  // Atomic: the word is never seen half written, and the compiler keeps the store after
  // the record write it describes.
  progress_word(bytes_->data())
      .store(progress.read << 32 | (progress.kept & 0xFFFFFFFFu), std::memory_order_release);
}

}  // namespace dbf1
