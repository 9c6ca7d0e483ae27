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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
  return 0;
}
