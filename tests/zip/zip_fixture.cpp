/*
 * Builds the archive tests' trees of entries, writes them through zip::ArchiveWriter, and checks
 * what zip::ArchiveReader gives back against each tree. Entry bytes are never stored: Bytes
 * rebuilds any range from a shape, a seed and an offset, so the writer's source, the CRC check and
 * the content comparison each recompute the same bytes on their own. Entries are compared by
 * position, so an archive matches its tree only if the writer keeps the order in which write_tree
 * adds them. The listing and open-folder helpers walk real folders depth first, each folder's
 * entry added before its contents. MemoryFile and CorruptingPlatform feed the writer and reader
 * false sizes, failed reads and flushes, and flipped bytes.
 */
#include "tests/zip/zip_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/zip/dos_time.h"

namespace zip_testing {

namespace {

// Length of one table record and of fill's block; table_record's format fills 61 characters of it
// and blanks pad the rest.
constexpr std::size_t record_length = 64;

// Scrambles all 64 bits so that neighbouring inputs, such as consecutive record or unit numbers,
// give unrelated outputs. It is a pure function, which is what lets any byte range be rebuilt at
// any time.
std::uint64_t mix(std::uint64_t value) {
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdull;
  value ^= value >> 33;
  value *= 0xc4ceb9fe1a85ec53ull;
  return value ^ (value >> 33);
}

// One fixed-length record of a client's table: a number, names from a short list, an
// amount and a date, blank-padded, as such tables hold them.
void table_record(std::uint64_t seed, std::uint64_t record, unsigned char* out) {
  static const char* const words[] = {"ZAGREB",  "SPLIT",   "RIJEKA",   "OSIJEK", "ZADAR",
                                      "d.o.o.",  "obrt",    "RACUN R1", "UPLATA", "ISPLATA",
                                      "PDV 25%", "KLIJENT", "DOBAVLJAC"};
  constexpr std::size_t count = sizeof words / sizeof words[0];
  // The fields below draw on different bits of this one hash: the two words on the low bits and on
  // bits from 8, the amount on bits from 16, and the date on bits from 40, 44 and 48.
  const std::uint64_t h = mix(seed * 1000003 + record);
  char text[2 * record_length];
  // Widths are fixed, so every record has one layout: a blank, the record number modulo 100000
  // right-aligned in 5 columns, two words in 20 and 15 columns, an amount from 0.00 to 99999.99 in
  // 12 columns, then a date 20YYMMDD with year 10..24, month 1..12 and day 1..28.
  const int length = std::snprintf(
      text, sizeof text, " %5u%-20s%-15s%12.2f20%02u%02u%02u", static_cast<unsigned>(record % 100000),
      words[h % count], words[(h >> 8) % count], static_cast<double>((h >> 16) % 10000000) / 100,
      static_cast<unsigned>(10 + (h >> 40) % 15), static_cast<unsigned>(1 + (h >> 44) % 12),
      static_cast<unsigned>(1 + (h >> 48) % 28));
  // Blanks fill the buffer from the end of the text, so the last three of the 64 copied characters
  // are blanks.
  std::memset(text + length, ' ', sizeof text - static_cast<std::size_t>(length));
  std::memcpy(out, text, record_length);
}

// The n-th entry made gets local seconds 8 + n % 50 (n = 3 and n = 53 both give 11) and UTC
// seconds of a fixed base plus n.
zip::EntryTime time_of(int index) {
  zip::EntryTime time;
  time.local = os::LocalDateTime{2021, 3, 4, 5, 6, 8 + index % 50};
  time.unix_seconds = 1614834368 + index;
  return time;
}

// Two lowercase hex digits per byte, so control and multibyte characters print unambiguously: "a/"
// gives "612f".
std::string hex_name(const std::string& name) {
  std::string out;
  char digits[3];
  for (unsigned char c : name) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    out += digits;
  }
  return out;
}

}  // namespace

// Builds the bytes at [offset, offset + n) one unit at a time, a 64-byte table record or an 8-byte
// noise word chosen by its unit index, so any range matches what the whole stream holds at those
// offsets. Zeros ignore the offset.
void Bytes::fill(std::uint64_t offset, unsigned char* out, std::size_t n) const {
  if (shape_ == Shape::zeros) {
    std::memset(out, 0, n);
    return;
  }
  const std::size_t unit = shape_ == Shape::table ? record_length : 8;
  unsigned char block[record_length];
  for (std::size_t done = 0; done < n;) {
    const std::uint64_t at = offset + done;
    if (shape_ == Shape::table) {
      table_record(seed_, at / unit, block);
    } else {
      // The seed and the unit index both change the word; copying it out keeps the host's byte
      // order.
      const std::uint64_t noise = mix(seed_ ^ mix(at / unit));
      std::memcpy(block, &noise, sizeof noise);
    }
    // A range may start or end inside a unit: for a table with offset 100 and n 50, the first pass
    // takes 28 bytes of record 1 from byte 36, the second the remaining 22 of record 2 from byte
    // 0.
    const std::size_t skip = static_cast<std::size_t>(at % unit);
    const std::size_t take = std::min(unit - skip, n - done);
    std::memcpy(out + done, block + skip, take);
    done += take;
  }
}

zip::ArchiveWriter::ByteSource Bytes::source(std::uint64_t size) const {
  // The read position sits behind a shared pointer, so copies of the returned callable all advance
  // one position.
  auto offset = std::make_shared<std::uint64_t>(0);
  return [bytes = *this, size, offset](unsigned char* buffer, std::size_t capacity) {
    // Each call gives up to `capacity` of the bytes still left and returns 0 once `size` have been
    // given.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, size - *offset));
    bytes.fill(*offset, buffer, n);
    *offset += n;
    return os::Result<std::size_t>(n);
  };
}

std::uint32_t Bytes::crc32(std::uint64_t size) const {
  // Chunks of at most 1 MiB keep a 4 GiB entry as cheap in memory as a small one; a size of 0
  // skips the loop and returns the CRC-32 of no bytes.
  std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 20)));
  uLong crc = ::crc32(0, nullptr, 0);
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
    fill(at, buffer.data(), n);
    crc = ::crc32(crc, buffer.data(), static_cast<uInt>(n));
    at += n;
  }
  return static_cast<std::uint32_t>(crc);
}

// Seeded by the hash of the name, so entries with equal names get equal bytes, and the writer and
// later checks agree within one run.
Bytes TreeEntry::bytes() const { return Bytes(shape, std::hash<std::string>{}(name)); }

zip::EntryInfo TreeEntry::info() const { return zip::EntryInfo{name, kind, modified, read_only}; }

// Each call takes the next index of its own counter, so entries made in turn get distinct times;
// folders and files count separately.
TreeEntry folder(const std::string& name) {
  static int made = 0;
  TreeEntry wanted;
  wanted.name = name;
  wanted.kind = zip::EntryKind::folder;
  wanted.modified = time_of(made++);
  return wanted;
}

TreeEntry file(const std::string& name, std::uint64_t size, Shape shape) {
  static int made = 0;
  TreeEntry wanted;
  wanted.name = name;
  wanted.size = size;
  wanted.shape = shape;
  wanted.modified = time_of(made++);
  return wanted;
}

namespace {

TreeEntry read_only(TreeEntry wanted) {
  wanted.read_only = true;
  return wanted;
}

TreeEntry at_time(TreeEntry wanted, os::LocalDateTime local, std::optional<std::int64_t> unix_seconds) {
  wanted.modified = zip::EntryTime{local, unix_seconds};
  return wanted;
}

// Each folder is added before its child's name is appended, so 60 folder entries come parent first
// and the file then sits at the end of the grown path.
Tree deep_nesting() {
  Tree tree{"deep_nesting", {}};
  std::string path = "KL_001";
  for (int level = 0; level < 60; ++level) {
    tree.entries.push_back(folder(path));
    path += "/RAZINA" + std::to_string(level);
  }
  tree.entries.push_back(file(path + "/DNO.DBF", 3000));
  return tree;
}

// 700 folders with 99 files each make 70,000 entries, more than a 16-bit entry count holds, hence
// the ZIP64 flag; file sizes (f + n) % 21 run from 0 to 20 bytes.
Tree many_entries() {
  Tree tree{"zip64_entry_count", {}, true};
  for (int f = 0; f < 700; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "KL_001/F%03d", f);
    tree.entries.push_back(folder(name));
    for (int n = 0; n < 99; ++n)
      tree.entries.push_back(file(std::string(name) + "/S" + std::to_string(n) + ".DBF", (f + n) % 21));
  }
  return tree;
}

}  // namespace

// Entries appear in each tree in the order write_tree adds them and difference compares them.
std::vector<Tree> round_trip_trees() {
  using zip::EntryKind;
  std::vector<Tree> trees;
  trees.push_back({"empty_folders",
                   {folder("FIN"), folder("FIN/KL_001"), folder("FIN/KL_001/PRAZNA"), folder("FIN/KL_001/A"),
                    folder("FIN/KL_001/A/B"), folder("FIN/KL_001/A/B/C"), file("FIN/KL_001/A/x.dbf", 10)}});
  trees.push_back(
      {"croatian_names",
       {folder("FIN/KL_001/Računi čćžšđ ČĆŽŠĐ"), file("FIN/KL_001/Računi čćžšđ ČĆŽŠĐ/Izvješće.DBF", 5000),
        file("FIN/KL_001/šifre_€.txt", 77), folder("FIN/KL_001/Đurđevac")}});
  trees.push_back(
      {"control_byte_names",
       {file("KL_001/tab\tname.txt", 12), file("KL_001/bell\x07.txt", 13), file("KL_001/del\x7f.txt", 14),
        folder("KL_001/new\nline"), file("KL_001/esc\x1b[0m.dbf", 15)}});
  trees.push_back({"zero_byte_files",
                   {file("KL_001/empty.dbf", 0), file("KL_001/also empty.txt", 0),
                    read_only(file("KL_001/ro.cdx", 0)), folder("KL_001/SUB"), file("KL_001/SUB/none", 0)}});
  trees.push_back(deep_nesting());
  trees.push_back(
      {"read_only",
       {read_only(folder("KL_001")), read_only(file("KL_001/ZAKLJ.DBF", 20000)),
        file("KL_001/WRITABLE.DBF", 20000), read_only(file("KL_001/NOISE.BIN", 3000, Shape::noise))}});
  trees.push_back({"pieces_and_times",
                   {file("KL_001/TABLE.DBF", 2'621'440 + 17),           // three pieces, deflated
                    file("KL_001/NOISE.BIN", 3'145'728, Shape::noise),  // three pieces, stored
                    file("KL_001/ONE_PIECE.DBF", 1'048'576),            // exactly one piece
                    file("KL_001/PIECE_AND_A_BYTE.DBF", 1'048'577),     // a last piece of one byte
                    file("KL_001/ZEROS.BIN", 5'000'000, Shape::zeros),  // ratio near deflate's best
                    file("KL_001/SMALL_NOISE.BIN", 100, Shape::noise),  // stored
                    at_time(file("KL_001/1970.DBF", 5), {1970, 1, 1, 1, 0, 0}, 0),  // before DOS time began
                    at_time(file("KL_001/2040.DBF", 5), {2040, 2, 29, 23, 59, 59},
                            std::int64_t{2213999999}),  // past 2038
                    at_time(file("KL_001/odd.DBF", 5), {2022, 12, 31, 23, 59, 59}, std::int64_t{1672531199}),
                    at_time(file("KL_001/no_utc.DBF", 5), {2001, 2, 3, 4, 5, 6}, std::nullopt)}});
  trees.push_back(many_entries());
  return trees;
}

// Adds entries in tree order, each file from a fresh source starting at offset 0, and returns the
// first failure or else what finish() gives.
zip::Outcome<zip::Manifest> write_tree(const Tree& tree, const std::string& path,
                                       const zip::WriterOptions& options) {
  auto writer = zip::ArchiveWriter::create(path, options);
  if (!writer.ok()) return writer.failure();
  for (const TreeEntry& wanted : tree.entries) {
    zip::Status added =
        wanted.kind == zip::EntryKind::folder
            ? writer.value()->add_folder(wanted.info())
            : writer.value()->add_stream(wanted.info(), wanted.size, wanted.bytes().source(wanted.size));
    if (!added.ok()) return added.failure();
  }
  return writer.value()->finish();
}

namespace {

// Adds each child of root/name as name/child, skipping "." and "..", and recurses into a folder
// right after its own entry; folders carry no UTC seconds, files take theirs from utc_of given the
// full path.
zip::Status add_listed_entries(zip::ArchiveWriter& writer, const std::string& root, const std::string& name,
                               const UtcOf& utc_of) {
  auto listed = os::platform().list_dir(root + "/" + name);
  if (!listed.ok()) return zip::io_failure(listed.code(), name);
  for (const os::DirEntry& entry : listed.value()) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string inside = name + "/" + entry.name;
    const std::string path = root + "/" + inside;
    const bool is_folder = (entry.attributes & os::attr_directory) != 0;
    const zip::EntryInfo info{inside, is_folder ? zip::EntryKind::folder : zip::EntryKind::file,
                              zip::EntryTime{entry.modified, is_folder ? std::nullopt : utc_of(path)},
                              (entry.attributes & os::attr_readonly) != 0};
    zip::Status added = zip::done;
    if (is_folder) {
      added = writer.add_folder(info);
      if (added.ok()) added = add_listed_entries(writer, root, inside, utc_of);
    } else {
      os::File source = open_for_reading(path);
      // A failed open reports file_not_found whatever the cause, since open_for_reading returns
      // only a null file.
      added = source ? writer.add_file(info, *source) : zip::io_failure(os::code::file_not_found, inside);
    }
    if (!added.ok()) return added;
  }
  return zip::done;
}

}  // namespace

// Stats the folder itself for its local time and read-only attribute, adds it without UTC seconds,
// and adds its contents only when that succeeds.
zip::Status add_listed_folder(zip::ArchiveWriter& writer, const std::string& root, const std::string& name,
                              const UtcOf& utc_of) {
  auto folder = os::platform().stat_entry(root + "/" + name);
  if (!folder.ok()) return zip::io_failure(folder.code(), name);
  zip::Status added = writer.add_folder({name,
                                         zip::EntryKind::folder,
                                         {folder->modified, std::nullopt},
                                         (folder->attributes & os::attr_readonly) != 0});
  return added.ok() ? add_listed_entries(writer, root, name, utc_of) : added;
}

namespace {

// Folders and files alike take UTC seconds from the listing's exact time, unlike
// add_listed_entries, which gives folders none.
zip::EntryInfo listed_info(const std::string& inside, const os::DirEntry& entry) {
  const bool is_folder = (entry.attributes & os::attr_directory) != 0;
  return {inside, is_folder ? zip::EntryKind::folder : zip::EntryKind::file,
          zip::EntryTime{entry.modified, entry.modified_exact.seconds},
          (entry.attributes & os::attr_readonly) != 0};
}

// Subfolders go through add_open_folder with this folder as parent, and files are opened by name
// through this folder; the first failure ends the walk.
zip::Status add_open_entries(zip::ArchiveWriter& writer, os::FolderHandle& folder,
                             const std::string& inside) {
  auto listed = folder.list();
  if (!listed.ok()) return zip::io_failure(listed.code(), inside);
  for (const os::DirEntry& entry : listed.value()) {
    const std::string path = inside + "/" + entry.name;
    zip::Status added = zip::done;
    if ((entry.attributes & os::attr_directory) != 0) {
      added = add_open_folder(writer, folder, entry.name, path);
    } else {
      auto source = folder.open_entry_for_reading(entry.name);
      added = source.ok() ? writer.add_file(listed_info(path, entry), *source.value())
                          : zip::io_failure(source.code(), path);
    }
    if (!added.ok()) return added;
  }
  return zip::done;
}

}  // namespace

// Describes the child before opening it so its entry gets the listed time and attributes, then
// uses the open child as parent for its contents, added only after its own entry.
zip::Status add_open_folder(zip::ArchiveWriter& writer, os::FolderHandle& parent, const std::string& name,
                            const std::string& inside) {
  auto described = parent.describe(name);
  if (!described.ok()) return zip::io_failure(described.code(), inside);
  auto folder = parent.open_folder(name);
  if (!folder.ok()) return zip::io_failure(folder.code(), inside);
  zip::Status added = writer.add_folder(listed_info(inside, described.value()));
  return added.ok() ? add_open_entries(writer, *folder.value(), inside) : added;
}

// A failed read returns "!" and the failure's description in place of the bytes.
std::string read_entry(const zip::ArchiveReader& reader, std::size_t index) {
  std::string bytes;
  zip::Status read = reader.read(index, [&](const unsigned char* data, std::size_t n) {
    bytes.append(reinterpret_cast<const char*>(data), n);
    return os::code::ok;
  });
  return read.ok() ? bytes : "!" + read.failure().describe();
}

namespace {

// The extended timestamp an entry carries: none when its time does not fit.
std::optional<std::int64_t> stored_stamp(const zip::EntryTime& time) {
  // 0 and 1672531199 fit a signed 32-bit value and stay; 2213999999 exceeds 2147483647 and gives
  // none.
  const auto& seconds = time.unix_seconds;
  return seconds && *seconds >= INT32_MIN && *seconds <= INT32_MAX ? seconds : std::nullopt;
}

// Checks run in a fixed order and the first mismatch wins; the name is compared with a folder's
// trailing "/" and shown in hex, and the CRC is recomputed from the generated bytes.
std::string entry_difference(const zip::Entry& entry, const TreeEntry& wanted) {
  const std::optional<std::int64_t> stamp = stored_stamp(wanted.modified);
  if (entry.name != wanted.stored_name()) return "name " + hex_name(entry.name);
  if (!entry.utf8) return "UTF-8 flag";
  if (entry.kind != wanted.kind) return "kind";
  if (entry.read_only != wanted.read_only) return "read-only";
  if (entry.size != wanted.size) return "size " + std::to_string(entry.size);
  if (entry.crc32 != wanted.bytes().crc32(wanted.size)) return "CRC";
  if (!(entry.dos_time == zip::to_dos(wanted.modified.local))) return "DOS time";
  if (entry.unix_modified != stamp) return "extended timestamp";
  return std::string();
}

// Reads an entry and compares its bytes with the wanted's as they come.
std::string content_difference(const zip::ArchiveReader& reader, std::size_t index, const TreeEntry& wanted) {
  std::uint64_t offset = 0;
  std::vector<unsigned char> expected;
  bool same = true;
  // Only one chunk of expected bytes is held at a time, rebuilt at the running offset; reading
  // goes on after a mismatch, and a failed read is reported before any content mismatch.
  zip::Status read = reader.read(index, [&](const unsigned char* data, std::size_t n) {
    expected.resize(n);
    wanted.bytes().fill(offset, expected.data(), n);
    same = same && std::memcmp(data, expected.data(), n) == 0;
    offset += n;
    return os::code::ok;
  });
  if (!read.ok()) return read.failure().describe();
  return same ? std::string() : "content";
}

}  // namespace

// Entries match by position, so the same entries in another order fail; content is compared only
// once the metadata agrees.
std::string difference(const zip::ArchiveReader& reader, const Tree& tree) {
  const std::vector<zip::Entry>& entries = reader.entries();
  if (entries.size() != tree.entries.size()) return "entry count " + std::to_string(entries.size());
  for (std::size_t n = 0; n < entries.size(); ++n) {
    std::string differs = entry_difference(entries[n], tree.entries[n]);
    if (differs.empty()) differs = content_difference(reader, n, tree.entries[n]);
    // No entry of these trees passes 4 GiB or lies beyond it: none needs ZIP64 fields.
    if (differs.empty() && entries[n].version_needed != 20) differs = "ZIP64 fields";
    if (!differs.empty()) return tree.entries[n].name + ": " + differs;
  }
  return std::string();
}

// A 10-byte file "A", not read-only, begins "41\tf\t10\t", then its CRC-32 in decimal, "0", the
// stamp or "-", and the DOS date and time in decimal.
std::string expected_line(const zip::ManifestEntry& entry) {
  const zip::EntryInfo& info = entry.info;
  const zip::DosTime dos = zip::to_dos(info.modified.local);
  const std::optional<std::int64_t> stamp = stored_stamp(info.modified);
  const std::string name = info.kind == zip::EntryKind::folder ? info.name + "/" : info.name;
  return hex_name(name) + "\t" + (info.kind == zip::EntryKind::folder ? "d" : "f") + "\t" +
         std::to_string(entry.size) + "\t" + std::to_string(entry.crc32) + "\t" +
         (info.read_only ? "1" : "0") + "\t" + (stamp ? std::to_string(*stamp) : "-") + "\t" +
         std::to_string(dos.date) + "\t" + std::to_string(dos.time);
}

std::string expected_line(const TreeEntry& wanted) {
  return expected_line(zip::ManifestEntry{wanted.info(), wanted.size, wanted.bytes().crc32(wanted.size)});
}

zip::EntryInfo file_info(const std::string& name) {
  return zip::EntryInfo{name, zip::EntryKind::file, {}, false};
}

// Always seed 7, so a shorter result is a prefix of a longer one.
std::string table_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  Bytes(Shape::table, 7).fill(0, reinterpret_cast<unsigned char*>(bytes.data()), size);
  return bytes;
}

bool exists(const std::string& path) { return os::platform().stat_entry(path).ok(); }

// Any failure to open becomes a null file and its code is lost.
os::File open_for_reading(const std::string& path) {
  auto opened =
      os::platform().open_file(path, os::Access::read, os::Share::shared, os::Disposition::open_existing);
  return opened.ok() ? std::move(opened.value()) : nullptr;
}

// A set read_failure wins; reads at or past the end give 0 bytes, and a read across the end is cut
// to what remains.
os::Result<std::size_t> MemoryFile::read_at(std::uint64_t offset, void* buffer, std::size_t n) {
  if (read_failure != 0) return os::Result<std::size_t>::failure(read_failure);
  if (offset >= bytes_.size()) return std::size_t{0};
  const std::size_t got = std::min<std::size_t>(n, bytes_.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, bytes_.data() + offset, got);
  return got;
}

os::Result<std::uint64_t> MemoryFile::size() {
  if (size_failure != 0) return os::Result<std::uint64_t>::failure(size_failure);
  // size_failure wins; otherwise a nonzero size_said replaces the real length, so a reader can be
  // told of bytes that are not there or not told of bytes that are.
  return size_said != 0 ? size_said : size_;
}

namespace {

// Flips the lowest bit of the byte at `at` when it lies in [offset, offset + n).
void flip(std::uint64_t at, std::uint64_t offset, unsigned char* bytes, std::size_t n) {
  // Only the one byte whose file offset is `at` changes; testing at >= offset first keeps the
  // unsigned subtraction from wrapping.
  if (at >= offset && at - offset < n) bytes[at - offset] ^= 1;
}

// Holds a reference to its platform, which must outlive it, and reads the fault fields on every
// call, so a test can change them after a file is opened.
class CorruptingFile final : public os::FileWrapper {
 public:
  CorruptingFile(os::File inner, const CorruptingPlatform& faults)
      : os::FileWrapper(std::move(inner)), faults_(faults) {}

  os::Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t n) override {
    auto got = target().read_at(offset, buffer, n);
    // Only bytes actually read are eligible, so a short read that stops before the flip offset
    // leaves the flip to a later read.
    if (got.ok()) flip(faults_.read_flip_at, offset, static_cast<unsigned char*>(buffer), got.value());
    return got;
  }
  os::Result<std::size_t> write_at(std::uint64_t offset, const void* data, std::size_t n) override {
    // The flip goes into a copy, leaving the caller's buffer as it was.
    std::vector<unsigned char> changed(static_cast<const unsigned char*>(data),
                                       static_cast<const unsigned char*>(data) + n);
    flip(faults_.written_flip_at, offset, changed.data(), n);
    return target().write_at(offset, changed.data(), n);
  }
  os::WinCode flush() override {
    // A set flush_failure is returned without flushing the inner file.
    return faults_.flush_failure != 0 ? faults_.flush_failure : target().flush();
  }

 private:
  const CorruptingPlatform& faults_;
};

}  // namespace

os::Result<os::File> CorruptingPlatform::open_file(const std::string& path, os::Access access,
                                                   os::Share share, os::Disposition disposition) {
  // Every file opened through this platform is wrapped, for reading or writing, so flip offsets
  // count from the start of whichever file is opened; failed opens pass through unwrapped.
  auto opened = target().open_file(path, access, share, disposition);
  if (!opened.ok()) return opened;
  return os::File(std::make_unique<CorruptingFile>(std::move(opened.value()), *this));
}

// A ZIP64 locator is 20 bytes and sits just before the 22-byte end of central directory record
// when there is no archive comment, so its signature starts 42 bytes from the end; shorter or
// unreadable archives give false.
bool has_zip64_end(const std::string& path) {
  os::File file = open_for_reading(path);
  if (!file) return false;
  const std::uint64_t size = file->size().value();
  unsigned char locator[4] = {};
  if (size < 42 || !file->read_at(size - 42, locator, 4).ok()) return false;
  return std::memcmp(locator, "PK\x06\x07", 4) == 0;
}

}  // namespace zip_testing
