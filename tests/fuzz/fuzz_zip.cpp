// libFuzzer target: any byte string, opened as an archive by the strict reader, must end
// in entries read whole or a refusal that names its reason; never a crash, a hang, a
// sanitizer report or memory beyond the reader's limits.
//
// The input is read from memory through the layer's file interface (the archive tests'
// MemoryFile). Every entry of an
// archive that opens is read: no entry may give a byte beyond its declared size, and one
// read without refusal must have given exactly that size. Every name goes through the
// name check: a name it finds no hazard in must split into components that stay inside
// the folder it is extracted to.
//
// An archive that opens is then extracted as the restore extracts a client folder (its
// own extraction code, every entry whose name has no hazard), into a folder of its own
// below a temporary folder: nothing may land outside that folder, and nothing in it may
// be a link; the restore's removal then takes it all away again.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/restore_tree.h"
#include "runtime/zip/names.h"
#include "runtime/zip/reader.h"
#include "tests/zip/zip_fixture.h"

namespace {

[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// A refusal of input in memory is always the archive's fault, never the file system's.
void check_refusal(const zip::Failure& failure) {
  if (failure.problem == zip::Problem::io || failure.problem == zip::Problem::verification_failed)
    finding("not a refusal of the archive", failure.describe());
}

void check_name(const zip::Entry& entry) {
  const zip::NameCheck check = zip::check_name(entry.name, entry.utf8);
  constexpr unsigned escaping = zip::hazard_empty | zip::hazard_absolute | zip::hazard_drive |
                                zip::hazard_dot_dot | zip::hazard_dot | zip::hazard_empty_component |
                                zip::hazard_backslash | zip::hazard_nul;
  if ((check.hazards & escaping) != 0) return;
  for (const std::string& component : check.components)
    if (component.empty() || component == "." || component == ".." ||
        component.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
      finding("a name without hazards leaves its folder", entry.name);
}

void read_entry(const zip::ArchiveReader& reader, std::size_t index) {
  const zip::Entry& entry = reader.entries()[index];
  std::uint64_t delivered = 0;
  zip::Status read = reader.read(index, [&](const unsigned char*, std::size_t n) {
    delivered += n;
    return os::code::ok;
  });
  if (delivered > entry.size) finding("bytes beyond the declared size", entry.name);
  if (read.ok() && delivered != entry.size) finding("an entry read short without refusal", entry.name);
  if (!read.ok()) check_refusal(read.failure());
}

void remove_extraction_root();

// A folder of this process's own, made once and removed when the process ends.
const std::filesystem::path& extraction_root() {
  static const std::filesystem::path root = [] {
    std::filesystem::path made =
        std::filesystem::temp_directory_path() / ("fuzz_zip_" + std::to_string(getpid()));
    std::filesystem::remove_all(made);
    std::filesystem::create_directories(made / "modul");
    return made;
  }();
  // Registered after the path is made, so that it runs before the path is destroyed.
  [[maybe_unused]] static const int removal = std::atexit(remove_extraction_root);
  return root;
}

void remove_extraction_root() {
  std::error_code ignored;
  std::filesystem::remove_all(extraction_root(), ignored);
}

// Extraction writes what the archive declares: a bound keeps each input quick.
constexpr std::uint64_t max_extracted_bytes = 1 << 20;

void extract_inside(const zip::ArchiveReader& reader) {
  if (reader.declared_bytes() > max_extracted_bytes) return;
  delvoka::ModulePart part{"FIZO", "KL_001", {}};
  for (std::size_t n = 0; n < reader.entries().size(); ++n) {
    const zip::Entry& entry = reader.entries()[n];
    const zip::NameCheck check = zip::check_name(entry.name, entry.utf8);
    const bool file_or_folder = entry.kind == zip::EntryKind::file || entry.kind == zip::EntryKind::folder;
    if (check.hazards == 0 && !check.components.empty() && file_or_folder)
      part.entries.push_back({n, check.components, entry.kind == zip::EntryKind::folder});
  }
  const std::filesystem::path& root = extraction_root();
  auto module = os::platform().open_folder((root / "modul").string());
  if (!module.ok()) finding("the extraction folder cannot be opened", std::to_string(module.code()));
  delvoka::extract_part(reader, part, *module.value(), "KL_001.vracanje");
  const std::filesystem::path inside = root / "modul" / "KL_001.vracanje";
  for (const auto& found : std::filesystem::recursive_directory_iterator(root)) {
    const std::filesystem::path path = found.path();
    if (found.is_symlink()) finding("a link made by the extraction", path.string());
    const bool the_folders = path == root / "modul" || path == inside;
    const auto [end, rest] = std::mismatch(inside.begin(), inside.end(), path.begin(), path.end());
    if (!the_folders && end != inside.end()) finding("an entry extracted outside its folder", path.string());
  }
  if (std::filesystem::exists(inside)) {
    const os::WinCode removed = delvoka::remove_folder_tree_of(*module.value(), "KL_001.vracanje");
    if (removed != os::code::ok) finding("the extraction cannot be removed", std::to_string(removed));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zip_testing::MemoryFile file(std::string(reinterpret_cast<const char*>(data), size));
  auto reader = zip::ArchiveReader::open(file);
  if (!reader.ok()) {
    check_refusal(reader.failure());
    return 0;
  }
  for (std::size_t n = 0; n < reader->entries().size(); ++n) {
    check_name(reader->entries()[n]);
    read_entry(reader.value(), n);
  }
  extract_inside(reader.value());
  return 0;
}
