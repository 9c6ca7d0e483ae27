#include "app/restore.h"

#include <optional>

#include "app/activity_log.h"
#include "app/archive_format.h"
#include "app/client_record.h"
#include "app/client_table.h"
#include "app/data_tree.h"
#include "app/folder_removal.h"
#include "app/restore_entries.h"
#include "app/restore_record.h"
#include "app/restore_texts.h"
#include "app/restore_tree.h"
#include "app/texts.h"
#include "runtime/text/codepage.h"
#include "runtime/zip/reader.h"

namespace delvoka {

namespace {

// sadrzaj.txt lists every file on a line of its own: even 250,000 files stay below this.
constexpr std::uint64_t max_contents_bytes = 64ull << 20;
// A one-record table of nine fields is a few hundred bytes.
constexpr std::uint64_t max_record_bytes = 1ull << 20;
// Room left on the disk after a restore: a tenth of what it writes and a mebibyte, for
// the folders' own records and for the other programs of the suite writing meanwhile.
constexpr std::uint64_t space_margin_part = 10;
constexpr std::uint64_t space_margin_bytes = 1ull << 20;

// What the tree holds of the client in one module.
struct ModuleFound {
  os::FolderHandle* folder = nullptr;    // the module folder, when there is one
  std::optional<std::string> client;     // the client folder's name, any case
  std::optional<std::string> temporary;  // the temporary folder's name
  const ModulePart* part = nullptr;      // the archive's part for this module
};

enum class Start { fresh, after_rollback, finish };

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> found_name(os::FolderHandle& folder, const std::string& spelled) {
  auto name = folder.find(spelled);
  if (name.ok()) return name.value();
  if (name.code() == os::code::invalid_name) return spelled;  // twins: something is there
  return std::nullopt;
}

}  // namespace

class ClientRestore::State {
 public:
  explicit State(const std::string& archive_path) : archive_name_(os::display_name(base_name(archive_path))) {
    refusal_ = check(archive_path);
  }

  bool ready() const { return refusal_.empty(); }

  std::string question() const {
    std::string text = restore_texts().question_head + texts().client + std::to_string(client_) + " " +
                       record_.name + "\r\n" + restore_texts().refused_head + archive_name_ + "\r\n";
    if (start_ == Start::finish) text += restore_texts().finishing + "\r\n";
    if (start_ == Start::after_rollback) text += restore_texts().rolled_back + "\r\n";
    return text + "\r\n" + restore_texts().question_tail;
  }

  std::vector<std::string> carry_out() {
    if (ready()) refusal_ = write();
    if (!refusal_.empty())
      say(restore_texts().refused_head + archive_name_ + restore_texts().refused_tail + refusal_);
    return lines_;
  }

  bool restored() const { return restored_; }

 private:
  // --- The checks ---------------------------------------------------------------------

  std::string check(const std::string& archive_path) {
    auto file = os::platform().open_file(archive_path, os::Access::read, os::Share::shared,
                                         os::Disposition::open_existing);
    if (!file.ok()) return restore_texts().cannot_open + std::to_string(file.code());
    file_ = std::move(file.value());
    auto reader = zip::ArchiveReader::open(*file_);
    if (!reader.ok()) return restore_texts().not_readable + reader.failure().describe();
    reader_.emplace(std::move(reader.value()));
    if (std::string why = check_contents(); !why.empty()) return why;
    if (std::string why = check_record(); !why.empty()) return why;
    if (const long long live = live_record_numbered(client_, 0); live != 0)
      return restore_texts().live_record + std::to_string(live);
    if (std::string why = check_tree(); !why.empty()) return why;
    return start_ == Start::finish ? std::string() : check_space();
  }

  std::optional<std::size_t> top_entry(std::string_view name) const {
    for (std::size_t i = 0; i < reader_->entries().size(); ++i)
      if (reader_->entries()[i].name == name) return i;
    return std::nullopt;
  }

  // The bytes of a small entry; the reason when it is missing, too large or unreadable.
  std::string read_small(std::string_view name, std::uint64_t limit, std::string& bytes) const {
    const std::optional<std::size_t> index = top_entry(name);
    if (!index) return restore_texts().missing_part + std::string(name);
    if (reader_->entries()[*index].size > limit) return restore_texts().part_too_large + std::string(name);
    const zip::Status read = reader_->read(*index, [&](const unsigned char* data, std::size_t size) {
      bytes.append(reinterpret_cast<const char*>(data), size);
      return os::code::ok;
    });
    return read.ok() ? std::string() : restore_texts().not_readable + read.failure().describe();
  }

  // sadrzaj.txt names the client; every entry must then lie in that client's folders,
  // and agree with the list.
  std::string check_contents() {
    std::string text;
    if (std::string why = read_small(archive_format::contents_entry, max_contents_bytes, text); !why.empty())
      return why;
    const archive_format::ParsedContents parsed = archive_format::parse_contents(text);
    if (!parsed.contents) return restore_texts().contents_bad + rt::utf8_to_cp1250(parsed.error);
    client_ = parsed.contents->number;
    if (!has_own_folder(rt::Number::integer(client_)))
      return restore_texts().contents_bad + texts().number_out_of_range + std::to_string(client_);
    EntryCheck placed = place_entries(reader_->entries(), client_);
    if (!placed.plan) return placed.refusal;
    plan_ = std::move(*placed.plan);
    return contents_disagreement(*parsed.contents, reader_->entries(), plan_);
  }

  std::string check_record() {
    std::string bytes;
    if (std::string why = read_small(archive_format::record_entry, max_record_bytes, bytes); !why.empty())
      return why;
    if (tree_.data_folder() == nullptr || !tree_.refusal().empty()) return restore_texts().no_data_tree;
    RecordCheck check = read_archived_record(bytes, client_, *tree_.data_folder());
    if (!check.record) return check.refusal;
    record_ = std::move(*check.record);
    return std::string();
  }

  // What each module holds of the client, and what may be done with it.
  std::string check_tree() {
    const std::string client_folder = client_folder_name(rt::Number::integer(client_));
    for (const ModulePart& part : plan_.modules) found_[part.module].part = &part;
    for (const char* module : module_folders) {
      ModuleFound& found = found_[module];
      auto folder = tree_.module(module);
      if (!folder.ok()) {
        if (found.part != nullptr) return restore_texts().no_module_folder + module_folder_path(module);
        continue;
      }
      found.folder = folder.value();
      found.client = found_name(*found.folder, client_folder);
      found.temporary = found_name(*found.folder, temporary_folder_name(client_folder));
    }
    return decide();
  }

  std::string decide() {
    bool renamed = false, temporary = false;
    for (const auto& [module, found] : found_) {
      renamed = renamed || found.client.has_value();
      temporary = temporary || found.temporary.has_value();
    }
    if (!renamed) {
      start_ = temporary ? Start::after_rollback : Start::fresh;
      return std::string();
    }
    // Without a temporary folder, a client folder that is not the archive's own is the
    // client's, made since: no restore of this archive left it.
    if (!temporary)
      if (std::string existing = client_folders_not_restored(); !existing.empty())
        return restore_texts().folder_exists + existing;
    std::string left;
    for (const auto& [module, found] : found_)
      if (std::string here = what_is_left(module, found); !here.empty())
        left += (left.empty() ? "" : restore_texts().and_) + here;
    if (!left.empty()) return restore_texts().left_head + left;
    start_ = Start::finish;
    return std::string();
  }

  bool matches_archive(const ModuleFound& found, const std::string& name) const {
    return found.part != nullptr && folder_matches_part(*reader_, *found.part, *found.folder, name);
  }

  std::string client_folders_not_restored() const {
    std::string paths;
    for (const auto& [module, found] : found_)
      if (found.client && !matches_archive(found, *found.client))
        paths += (paths.empty() ? "" : restore_texts().and_) +
                 os::display_name(module_folder_path(module) + "\\" + *found.client);
    return paths;
  }

  // What keeps an interrupted restore of this module from being finished; empty when
  // nothing does: its client folder matches the archive, or its temporary folder is
  // whole and no client folder is there.
  std::string what_is_left(const std::string& module, const ModuleFound& found) const {
    const RestoreTexts& t = restore_texts();
    const std::string path = module_folder_path(module) + "\\";
    std::string left;
    const auto add = [&](const std::string& text) { left += (left.empty() ? "" : t.and_) + text; };
    if (found.client && !matches_archive(found, *found.client))
      add(t.left_renamed + os::display_name(path + *found.client) + t.left_renamed_differs);
    if (found.temporary && (found.client || !matches_archive(found, *found.temporary)))
      add(t.left_temporary + os::display_name(path + *found.temporary) + t.left_temporary_incomplete);
    if (found.part != nullptr && !found.client && !found.temporary) add(t.left_missing + module);
    return left;
  }

  std::string check_space() const {
    const std::uint64_t needed =
        reader_->declared_bytes() + reader_->declared_bytes() / space_margin_part + space_margin_bytes;
    const std::uint64_t free = os::platform().free_disk_bytes(program_folder() + "\\DATA");
    if (free >= needed) return std::string();
    return restore_texts().no_space_head + std::to_string(needed) + restore_texts().no_space_tail +
           std::to_string(free);
  }

  // --- The writing --------------------------------------------------------------------

  std::string write() {
    if (start_ == Start::after_rollback) {
      if (std::string why = remove_temporary(); !why.empty()) return why;
      say(restore_texts().rolled_back);
    }
    if (start_ == Start::finish) say(restore_texts().finishing);
    if (start_ != Start::finish)
      if (std::string why = extract(); !why.empty()) return undo(why);
    for (const ModulePart& part : plan_.modules) {
      ModuleFound& found = found_[part.module];
      if (found.client) continue;
      const os::WinCode code = found.folder->rename_entry(*found.temporary, part.client_folder);
      if (code != os::code::ok)
        return undo(restore_texts().write_failed +
                    os::display_name(module_folder_path(part.module) + "\\" + part.client_folder) + " (" +
                    std::to_string(code) + ")");
      renamed_.push_back(&found);
      found.client = part.client_folder;
    }
    // Another program may have given the number to a client while the operator was asked.
    if (const long long live = live_record_numbered(client_, 0); live != 0)
      return undo(restore_texts().live_record + std::to_string(live));
    if (!append_archived_record(record_)) return undo(restore_texts().append_failed);
    restored_ = true;
    say(texts().client + std::to_string(client_) + " " + record_.name + restore_texts().restored +
        archive_name_);
    return std::string();
  }

  std::string extract() {
    const std::string temporary = temporary_folder_name(client_folder_name(rt::Number::integer(client_)));
    for (const ModulePart& part : plan_.modules) {
      ModuleFound& found = found_[part.module];
      found.temporary = temporary;
      made_.push_back(&found);
      if (std::string why = extract_part(*reader_, part, *found.folder, temporary); !why.empty()) return why;
    }
    for (const ModulePart& part : plan_.modules)
      if (!folder_matches_part(*reader_, part, *found_[part.module].folder, temporary))
        return restore_texts().verify_failed +
               os::display_name(module_folder_path(part.module) + "\\" + temporary);
    return std::string();
  }

  // Puts the folders this run renamed back under their temporary names and removes the
  // temporary folders it made, so that a failure leaves what was there before it. A
  // folder this run made that will not take its temporary name again goes under the
  // client's name.
  std::string undo(const std::string& why) {
    for (ModuleFound* found : renamed_)
      if (found->folder->rename_entry(*found->client, *found->temporary) == os::code::ok)
        found->client.reset();
    for (ModuleFound* found : made_)
      remove_folder_tree_of(*found->folder, found->client ? *found->client : *found->temporary);
    renamed_.clear();
    return why;
  }

  std::string remove_temporary() {
    for (auto& [module, found] : found_) {
      if (!found.temporary) continue;
      const os::WinCode code = remove_folder_tree_of(*found.folder, *found.temporary);
      if (code != os::code::ok)
        return restore_texts().write_failed +
               os::display_name(module_folder_path(module) + "\\" + *found.temporary) + " (" +
               std::to_string(code) + ")";
      found.temporary.reset();
    }
    return std::string();
  }

  void say(const std::string& line) {
    log_activity(line);
    lines_.push_back(line);
  }

  std::string archive_name_;
  std::string refusal_;
  os::File file_;
  std::optional<zip::ArchiveReader> reader_;
  DataTree tree_;
  long long client_ = 0;
  EntryPlan plan_;
  ArchivedRecord record_;
  std::map<std::string, ModuleFound> found_;
  Start start_ = Start::fresh;
  std::vector<ModuleFound*> made_, renamed_;
  std::vector<std::string> lines_;
  bool restored_ = false;
};

ClientRestore::ClientRestore(const std::string& archive_path)
    : state_(std::make_unique<State>(archive_path)) {}
ClientRestore::~ClientRestore() = default;
bool ClientRestore::ready() const { return state_->ready(); }
std::string ClientRestore::question() const { return state_->question(); }
std::vector<std::string> ClientRestore::carry_out() { return state_->carry_out(); }
bool ClientRestore::restored() const { return state_->restored(); }

}  // namespace delvoka
