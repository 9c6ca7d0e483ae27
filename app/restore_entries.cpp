/*
 * Checks an archive's entries by their names alone, before anything is written. Placing walks the
 * entries once and refuses at the first bad one. For each entry it checks the reader's hazards,
 * the entry kind and the Windows rules for names. It then records the folded path to catch case
 * twins, duplicates and file-or-folder clashes. Last, it sorts the entry into one of the two
 * top-level parts or into a module's part under the client folder. contents_disagreement then
 * matches the file entries of that plan against the list in sadrzaj.txt.
 */
#include "app/restore_entries.h"

#include <array>
#include <map>

#include "app/folder_removal.h"
#include "app/restore_texts.h"
#include "runtime/text/codepage.h"
#include "runtime/values/value.h"
#include "runtime/zip/names.h"

namespace delvoka {

namespace {

// Decodes one UTF-8 sequence of a name check_name has found well-formed.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The lead byte keeps 7 minus length bits. For "č" (C4 8D): length 2, 0xC4 & 0x1F = 0x04, then
  // (0x04 << 6) | 0x0D = 0x10D. The loop stops at the end of the text even when a sequence is cut
  // short.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length && at + i < text.size(); ++i) code = (code << 6) | (byte(at + i) & 0x3F);
  at += length;
  return code;
}

// The small letter Windows takes a capital of the Latin letters for, as its file
// systems compare names: ASCII, Latin-1 and Latin Extended-A (the Croatian letters).
char32_t folded(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  // Latin-1 capitals À to Þ sit 32 below their small letters; 0xD7 is the multiplication sign and
  // has none.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // In these ranges each capital is followed by its small letter: Č 0x10C becomes 0x10D. In the
  // odd ranges Ž 0x17D becomes 0x17E.
  const bool even_capital = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  const bool odd_capital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if ((even_capital && c % 2 == 0) || (odd_capital && c % 2 == 1)) return c + 1;
  return c;
}

std::u32string folded_name(std::string_view name) {
  std::u32string out;
  for (std::size_t at = 0; at < name.size();) out += folded(next_code_point(name, at));
  return out;
}

std::size_t utf16_units(std::string_view name) {
  std::size_t units = 0;
  // Code points above 0xFFFF need a surrogate pair, so they count as two units toward the 255
  // limit.
  for (std::size_t at = 0; at < name.size();) units += next_code_point(name, at) > 0xFFFF ? 2 : 1;
  return units;
}

bool device_name(std::string_view component) {
  // Only the part before the first dot counts, with trailing blanks dropped and ASCII uppercased.
  // So "con.txt" and "CON .log" are both devices.
  std::string base(component.substr(0, component.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL"})
    if (base == device) return true;
  // Only the digits 1 to 9 follow COM or LPT; "COM0" and "COM10" are ordinary names.
  const bool numbered = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT"));
  return numbered && base[3] >= '1' && base[3] <= '9';
}

// What the names seen so far make of one folded path.
struct Seen {
  // The first spelling seen for this folded path; any later spelling that differs is a case twin.
  std::string spelled;
  bool file = false, folder = false;
  int given = 0;  // entries of exactly this path
};

class Placing {
 public:
  Placing(const std::vector<zip::Entry>& entries, long long client)
      : entries_(entries), client_folder_(client_folder_name(rt::Number::integer(client))) {}

  EntryCheck run() {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (std::string why = place(i); !why.empty()) return EntryCheck{std::nullopt, why};
    if (!contents_)
      return refused(restore_texts().missing_part + std::string(archive_format::contents_entry));
    if (!record_) return refused(restore_texts().missing_part + std::string(archive_format::record_entry));
    // parts_ has one slot per module position, so slots with an empty module held no entry and are
    // dropped. The rest keep module_folders order.
    EntryPlan plan{*contents_, *record_, {}};
    for (ModulePart& part : parts_)
      if (!part.module.empty()) plan.modules.push_back(std::move(part));
    return EntryCheck{std::move(plan), std::string()};
  }

 private:
  static EntryCheck refused(std::string why) { return EntryCheck{std::nullopt, std::move(why)}; }

  std::string named(const std::string& head, std::size_t i) const { return head + shown_entry(entries_[i]); }

  // The path is noted before the entry is sorted, so a twin or duplicate is refused whether it
  // lies at the top or in a module.
  std::string place(std::size_t i) {
    const zip::Entry& entry = entries_[i];
    const zip::NameCheck name = zip::check_name(entry.name, entry.utf8);
    const RestoreTexts& t = restore_texts();
    if (name.hazards != 0) return named(t.entry_hazard, i) + ": " + zip::hazard_names(name.hazards);
    if (entry.kind == zip::EntryKind::link || entry.kind == zip::EntryKind::special)
      return named(t.special_entry, i) + ": " + entry.why_special;
    for (const std::string& component : name.components)
      if (!windows_can_hold(component)) return named(t.windows_name, i);
    if (std::string why = note_path(i, name); !why.empty()) return why;
    // Only a top-level file of exactly that name is a part. A folder named so, or another
    // spelling, goes on to place_in_module and is refused there unless it names a module.
    if (name.components.size() == 1 && !name.folder) {
      if (name.components[0] == archive_format::contents_entry) return note_part(contents_, i);
      if (name.components[0] == archive_format::record_entry) return note_part(record_, i);
    }
    return place_in_module(i, name);
  }

  std::string note_part(std::optional<std::size_t>& part, std::size_t i) {
    if (part) return named(restore_texts().duplicate, i);
    part = i;
    return std::string();
  }

  std::string place_in_module(std::size_t i, const zip::NameCheck& name) {
    const RestoreTexts& t = restore_texts();
    std::optional<std::size_t> module;
    for (std::size_t m = 0; m < module_folders.size(); ++m)
      if (folded_name(name.components[0]) == folded_name(module_folders[m])) module = m;
    if (!module) return named(t.unknown_module, i);
    if (name.components.size() < 2) return named(t.entry_not_allowed, i);
    // The second component must be this client's folder, in any case; another client's folder is
    // refused.
    if (folded_name(name.components[1]) != folded_name(client_folder_)) return named(t.other_client, i);
    const bool folder = entries_[i].kind == zip::EntryKind::folder;
    if (name.components.size() == 2 && !folder)
      return named(t.entry_not_allowed, i);  // the client folder a file
    ModulePart& part = parts_[*module];
    part.module = module_folders[*module];
    part.client_folder = name.components[1];  // one spelling: another is a case twin
    // below drops the module and client folder components, so it is empty for the client folder
    // entry itself.
    part.entries.push_back(
        PlacedEntry{i, std::vector<std::string>(name.components.begin() + 2, name.components.end()), folder});
    return std::string();
  }

  // Notes the entry's path and every folder above it; a path seen before in another
  // spelling is a case twin, the same path given twice a duplicate.
  std::string note_path(std::size_t i, const zip::NameCheck& name) {
    std::string spelled;
    std::u32string key;
    for (std::size_t k = 0; k < name.components.size(); ++k) {
      spelled += (k == 0 ? "" : "/") + name.components[k];
      // The map key is the folded path. After "FIZO/KL_005/a.txt", an entry "fizo/KL_005/b.txt"
      // gets key "fizo", whose stored spelling "FIZO" differs, so it is refused as a twin.
      key += (k == 0 ? U"" : U"/") + folded_name(name.components[k]);
      Seen& seen = seen_[key];
      if (seen.spelled.empty()) seen.spelled = spelled;
      if (seen.spelled != spelled)
        return restore_texts().case_twin + rt::utf8_to_cp1250(seen.spelled) + restore_texts().and_ +
               rt::utf8_to_cp1250(spelled);
      const bool last = k + 1 == name.components.size();
      // Every component above the last is a folder. A file "x" followed by "x/y" therefore marks
      // "x" as both a file and a folder.
      if (!last || entries_[i].kind == zip::EntryKind::folder)
        seen.folder = true;
      else
        seen.file = true;
      // given counts only entries naming this exact path. A folder implied by deeper entries and
      // then given once as an entry of its own is no duplicate.
      if (last && ++seen.given > 1) return named(restore_texts().duplicate, i);
      if (seen.file && seen.folder) return named(restore_texts().file_and_folder, i);
    }
    return std::string();
  }

  const std::vector<zip::Entry>& entries_;
  std::string client_folder_;
  std::map<std::u32string, Seen> seen_;
  std::optional<std::size_t> contents_, record_;
  std::array<ModulePart, module_folders.size()> parts_;
};

}  // namespace

bool windows_can_hold(std::string_view component) {
  if (component.empty() || component.back() == ' ' || component.back() == '.') return false;
  // Bytes are tested raw: UTF-8 multibyte bytes are all 0x80 or above and pass.
  for (const unsigned char byte : component)
    if (byte < 32 || std::string_view("<>:\"|?*\\/").find(static_cast<char>(byte)) != std::string_view::npos)
      return false;
  return !device_name(component) && utf16_units(component) <= 255;
}

EntryCheck place_entries(const std::vector<zip::Entry>& entries, long long client) {
  return Placing(entries, client).run();
}

std::string contents_disagreement(const archive_format::Contents& contents,
                                  const std::vector<zip::Entry>& entries, const EntryPlan& plan) {
  const RestoreTexts& t = restore_texts();
  // Only file entries are keyed, by their raw names; folder entries need no line in sadrzaj.txt.
  std::map<std::string, const zip::Entry*> files;
  for (const ModulePart& part : plan.modules)
    for (const PlacedEntry& placed : part.entries)
      if (!placed.folder) files[entries[placed.index].name] = &entries[placed.index];
  std::map<std::string, bool> listed;
  for (const archive_format::ListedFile& file : contents.files) {
    const auto found = files.find(file.entry);
    if (found == files.end()) return t.contents_missing + rt::utf8_to_cp1250(file.entry);
    // A listed file must match its entry in both the size and the CRC-32 the archive declares.
    if (found->second->size != file.size || found->second->crc32 != file.crc32)
      return t.contents_differs + rt::utf8_to_cp1250(file.entry);
    listed[file.entry] = true;
  }
  // The other direction: a placed file that the list never named.
  for (const auto& [name, entry] : files)
    if (!listed.contains(name)) return t.contents_unlisted + shown_entry(*entry);
  return std::string();
}

std::string shown_entry(const zip::Entry& entry) {
  // A name that is not valid UTF-8 is shown byte for byte as the archive holds it.
  return rt::is_utf8(entry.name) ? rt::utf8_to_cp1250(entry.name) : entry.name;
}

}  // namespace delvoka
