// ArchiveReader::open: every header read and cross-checked before any data is inflated.
#include <algorithm>
#include <numeric>

#include "runtime/zip/attributes.h"
#include "runtime/zip/end_record.h"
#include "runtime/zip/format.h"
#include "runtime/zip/headers.h"
#include "runtime/zip/reader.h"

namespace zip {

namespace {

// Deflate's largest expansion: 258 bytes from one 2-bit code, after a few bytes of
// block header.
constexpr std::uint64_t deflate_max_ratio = 1032;
// Added to the compressed size before the 1032:1 bound is applied, allowing for the bytes a stream
// spends before its first long code.
constexpr std::uint64_t deflate_header_slack = 16;

// A reader failure carries no file system code, and the entry is empty when the archive as a whole
// is at fault.
Failure fault(Problem problem, const std::string& entry, std::string detail = std::string()) {
  return Failure{problem, 0, entry, std::move(detail)};
}

// Gives the detail text of a malformed failure. For none it gives an empty string, but callers ask
// only when the fault is something else.
const char* header_fault_text(HeaderFault fault) {
  switch (fault) {
    case HeaderFault::signature:
      return "no header signature";
    case HeaderFault::truncated:
      return "header runs past its space";
    case HeaderFault::extra_fields:
      return "extra fields do not parse";
    case HeaderFault::zip64:
      return "ZIP64 field missing or short";
    case HeaderFault::none:
      break;
  }
  return "";
}

// Any one of these marks an entry as encrypted: one of three flag bits, the AES method number, or
// a strong encryption extra field.
bool encrypted(const HeaderFields& h, const std::vector<ExtraField>& extras) {
  const std::uint16_t any =
      format::flag_encrypted | format::flag_strong_encryption | format::flag_masked_headers;
  return (h.flags & any) != 0 || h.method == format::method_aes ||
         find_extra(extras, format::extra_strong_encryption) != nullptr;
}

// Whether a deflated entry's declared size could come from its compressed bytes.
bool within_deflate_ratio(const HeaderFields& h) {
  // Division keeps this from overflowing. Example: with 100 compressed bytes the bound is 116, so
  // a size of 120,000 gives 116 and passes, while 121,000 gives 117 and is refused.
  return h.size / deflate_max_ratio <= h.compressed_size + deflate_header_slack;
}

// The tests run in a fixed order: parse fault, start disk, encryption, unknown flags, method, then
// sizes. Because encryption is tested before unknown flags, an entry with encryption bits is
// reported as encrypted. data_offset and end_offset stay 0 until check_local_header fills them.
Outcome<Entry> central_entry(const DecodedHeader& decoded) {
  const HeaderFields& h = decoded.fields;
  if (decoded.fault != HeaderFault::none)
    return fault(Problem::malformed, h.name,
                 std::string("central directory: ") + header_fault_text(decoded.fault));
  if (h.disk_start != 0) return fault(Problem::multi_disk, h.name);
  if (encrypted(h, decoded.extras)) return fault(Problem::encrypted, h.name);
  if ((h.flags & ~format::flags_understood) != 0)
    return fault(Problem::unsupported_feature, h.name, "flags " + std::to_string(h.flags));
  if (h.method != format::method_stored && h.method != format::method_deflated)
    return fault(Problem::unsupported_method, h.name, "method " + std::to_string(h.method));
  // Stored bytes are the data itself, so the two sizes must be equal.
  if (h.method == format::method_stored && h.size != h.compressed_size)
    return fault(Problem::malformed, h.name, "stored data of another size");
  if (h.method == format::method_deflated && !within_deflate_ratio(h))
    return fault(Problem::ratio_too_high, h.name, "more than deflate can give");

  // The empty name is tested first because back() on an empty string is undefined.
  const bool folder_name = !h.name.empty() && h.name.back() == '/';
  if (folder_name && h.size != 0) return fault(Problem::malformed, h.name, "folder holds data");
  const EntryNature nature = classify(h, decoded.extras, folder_name);
  Entry entry;
  entry.name = h.name;
  entry.utf8 = (h.flags & format::flag_utf8) != 0;
  entry.kind = nature.kind;
  entry.why_special = nature.why;
  entry.read_only = nature.read_only;
  entry.unix_mode = nature.unix_mode;
  entry.dos_time = h.modified;
  entry.dos_modified = from_dos(h.modified);
  entry.unix_modified = extended_mtime(decoded.extras);
  entry.method = h.method;
  entry.flags = h.flags;
  entry.version_made_by = h.version_made_by;
  entry.version_needed = h.version_needed;
  entry.external_attributes = h.external_attributes;
  entry.crc32 = h.crc32;
  entry.size = h.size;
  entry.compressed_size = h.compressed_size;
  entry.local_offset = h.local_offset;
  return entry;
}

// Whether a local header field agrees with the central directory: equal, or zero where
// a data descriptor carries the value.
bool same_or_deferred(std::uint64_t local, std::uint64_t central, bool deferred) {
  // Example: when a data descriptor defers the CRC, a local CRC of 0 agrees with any central CRC.
  // Without the descriptor, it agrees only with a central CRC of 0.
  return local == central || (deferred && local == 0);
}

// Returns the first field in which the local header differs, or an empty string when all agree.
// Name, flags and method must match exactly; CRC and sizes may be zero when the data descriptor
// flag defers them.
std::string local_disagreement(const HeaderFields& local, const Entry& entry) {
  const bool deferred = (entry.flags & format::flag_data_descriptor) != 0;
  if (local.name != entry.name) return "name";
  if (local.flags != entry.flags) return "flags";
  if (local.method != entry.method) return "method";
  if (!same_or_deferred(local.crc32, entry.crc32, deferred)) return "CRC";
  if (!same_or_deferred(local.compressed_size, entry.compressed_size, deferred)) return "compressed size";
  if (!same_or_deferred(local.size, entry.size, deferred)) return "size";
  return std::string();
}

}  // namespace

// Holds the state of one open() call: the reader being filled, the limits, and the central
// directory's place, which each step reads. As a friend of ArchiveReader, it fills the reader's
// private fields.
class ArchiveOpening {
 public:
  ArchiveOpening(os::FileHandle& file, const Limits& limits) : file_(file), limits_(limits), reader_(file) {}

  // The steps stop at the first failure. The ratio check needs only central sizes, so it runs
  // before any local header is read. check_spans needs the end offsets that check_local_headers
  // sets, so it must come after it.
  Outcome<ArchiveReader> run() {
    auto size = file_.size();
    if (!size.ok()) return io_failure(size.code());
    reader_.archive_bytes_ = size.value();
    auto place = find_central_directory(file_, size.value());
    if (!place.ok()) return place.failure();
    directory_ = place.value();
    Status checked = read_central_directory();
    if (checked.ok()) checked = check_ratio();
    if (checked.ok()) checked = check_local_headers();
    if (checked.ok()) checked = check_spans();
    if (!checked.ok()) return checked.failure();
    return std::move(reader_);
  }

 private:
  Status read_central_directory() {
    // Both limits are tested before anything is read. This way, an end record cannot make the
    // reader allocate more than max_central_directory_bytes or reserve more than max_entries.
    if (directory_.entries > limits_.max_entries)
      return fault(Problem::too_many_entries, std::string(), std::to_string(directory_.entries) + " entries");
    if (directory_.size > limits_.max_central_directory_bytes)
      return fault(Problem::too_large, std::string(),
                   "central directory of " + std::to_string(directory_.size));
    // Each central header takes at least central_header_size bytes, so a count that cannot fit in
    // the size is refused before the loop. Dividing avoids overflow in entries times header size.
    if (directory_.size / format::central_header_size < directory_.entries)
      return fault(Problem::malformed, std::string(), "central directory too small for its entries");
    auto bytes = read_exact(file_, directory_.offset, static_cast<std::size_t>(directory_.size));
    if (!bytes.ok()) return bytes.failure();
    std::string_view rest(bytes.value());
    reader_.entries_.reserve(static_cast<std::size_t>(directory_.entries));
    // decode_central parses from the front of rest, and length says how much it used. A decoded
    // fault is refused in central_entry before remove_prefix is reached.
    for (std::uint64_t n = 0; n < directory_.entries; ++n) {
      const DecodedHeader decoded = decode_central(rest);
      auto entry = central_entry(decoded);
      if (!entry.ok()) return entry.failure();
      reader_.entries_.push_back(std::move(entry.value()));
      rest.remove_prefix(decoded.length);
    }
    // Bytes left after the declared number of entries are refused, not ignored.
    if (!rest.empty())
      return fault(Problem::malformed, std::string(), "central directory longer than its entries");
    return done;
  }

  Status check_ratio() {
    std::uint64_t declared = 0;
    for (const Entry& entry : reader_.entries_)
      declared = entry.size > UINT64_MAX - declared ? UINT64_MAX : declared + entry.size;
    reader_.declared_bytes_ = declared;
    // An empty file counts as one byte so that nothing is divided by zero. Example: 1,000,000
    // bytes declared in a 1000-byte archive gives 1000, which is refused at the default limit of
    // 1000; 999,999 gives 999 and passes.
    const std::uint64_t archive = std::max<std::uint64_t>(reader_.archive_bytes_, 1);
    if (limits_.max_ratio != 0 && declared / archive >= limits_.max_ratio)
      return fault(Problem::ratio_too_high, std::string(),
                   std::to_string(declared) + " bytes declared in " + std::to_string(archive));
    return done;
  }

  Status check_local_headers() {
    for (Entry& entry : reader_.entries_) {
      Status checked = check_local_header(entry);
      if (!checked.ok()) return checked;
    }
    return done;
  }

  // The bytes [begin, begin + length) lie before the central directory.
  bool before_directory(std::uint64_t begin, std::uint64_t length) const {
    // Written as a subtraction so that begin + length cannot overflow. Example: begin 90 and
    // length 20 with the directory at 100 leaves 10, which is less than 20, so it is refused.
    return begin <= directory_.offset && directory_.offset - begin >= length;
  }

  Status check_local_header(Entry& entry) {
    // The fixed part is placed before it is read. Once its name and extra lengths are known, the
    // whole header is placed again.
    if (!before_directory(entry.local_offset, format::local_header_size))
      return fault(Problem::malformed, entry.name, "local header out of place");
    auto fixed = read_exact(file_, entry.local_offset, format::local_header_size);
    if (!fixed.ok()) return fixed.failure();
    const LocalPrefix prefix = local_prefix(fixed.value());
    const std::size_t length = format::local_header_size + prefix.name_length + prefix.extra_length;
    if (!prefix.valid) return fault(Problem::malformed, entry.name, "no local header at its offset");
    if (!before_directory(entry.local_offset, length))
      return fault(Problem::malformed, entry.name, "local header out of place");
    auto rest =
        read_exact(file_, entry.local_offset + format::local_header_size, length - format::local_header_size);
    if (!rest.ok()) return rest.failure();
    // The whole local header is decoded from the fixed part joined with the name and extra fields
    // read after it.
    const DecodedHeader local = decode_local(fixed.value() + rest.value());
    if (local.fault != HeaderFault::none)
      return fault(Problem::malformed, entry.name,
                   std::string("local header: ") + header_fault_text(local.fault));
    const std::string differs = local_disagreement(local.fields, entry);
    if (!differs.empty()) return fault(Problem::headers_disagree, entry.name, differs);
    entry.data_offset = entry.local_offset + length;
    // The data must end at or before the central directory, so read() never takes directory bytes
    // as entry data.
    if (!before_directory(entry.data_offset, entry.compressed_size))
      return fault(Problem::malformed, entry.name, "data runs into the central directory");
    entry.end_offset = entry.data_offset + entry.compressed_size;
    if ((entry.flags & format::flag_data_descriptor) == 0) return done;
    // Whether the descriptor's sizes take 8 bytes is decided by whether the local header has a
    // ZIP64 extra field.
    return check_data_descriptor(entry, find_extra(local.extras, format::extra_zip64) != nullptr);
  }

  // The data descriptor after the data: CRC and sizes (8 bytes each in a ZIP64 entry),
  // with or without its signature, must repeat the central directory's.
  Status check_data_descriptor(Entry& entry, bool zip64) {
    // Example: without ZIP64 the descriptor is 12 bytes (CRC and two 4-byte sizes); with ZIP64 it
    // is 20. At most 4 more bytes are read for a signature, never past the directory's start.
    const std::size_t width = zip64 ? 8 : 4, plain = 4 + 2 * width;
    const std::uint64_t room = directory_.offset - entry.end_offset;
    auto bytes = read_exact(file_, entry.end_offset,
                            static_cast<std::size_t>(std::min<std::uint64_t>(room, plain + 4)));
    if (!bytes.ok()) return bytes.failure();
    // Tries first with a signature and then without one. A pass is skipped when too few bytes
    // remain, and it is accepted only when the CRC and both sizes equal the central directory's.
    // end_offset then grows by the descriptor's length, so check_spans covers it.
    for (const std::size_t skip : {std::size_t{4}, std::size_t{0}}) {
      if (bytes->size() < skip + plain) continue;
      format::Fields in(std::string_view(bytes.value()));
      if (skip != 0 && in.u32() != format::data_descriptor_signature) continue;
      const std::uint32_t crc = in.u32();
      const std::uint64_t compressed = zip64 ? in.u64() : in.u32();
      const std::uint64_t size = zip64 ? in.u64() : in.u32();
      if (crc != entry.crc32 || compressed != entry.compressed_size || size != entry.size) continue;
      entry.end_offset += skip + plain;
      return done;
    }
    return fault(Problem::headers_disagree, entry.name, "data descriptor");
  }

  Status check_spans() const {
    const std::vector<Entry>& entries = reader_.entries_;
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Once entries are sorted by local offset, only neighbours need comparing: an entry that ends
    // past a later entry's start also ends past its next neighbour's, which starts no later. Two
    // entries at one offset overlap, since each spans at least a local header. The failure names
    // the later entry of the pair.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return entries[a].local_offset < entries[b].local_offset;
    });
    for (std::size_t n = 1; n < order.size(); ++n)
      if (entries[order[n - 1]].end_offset > entries[order[n]].local_offset)
        return fault(Problem::overlapping_entries, entries[order[n]].name);
    return done;
  }

  os::FileHandle& file_;
  const Limits& limits_;
  ArchiveReader reader_;
  CentralDirectoryPlace directory_;
};

// The opening state lasts only for this call. The reader it returns keeps a pointer to file but
// nothing of limits.
Outcome<ArchiveReader> ArchiveReader::open(os::FileHandle& file, const Limits& limits) {
  return ArchiveOpening(file, limits).run();
}

}  // namespace zip
