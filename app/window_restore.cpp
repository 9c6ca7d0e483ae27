#include "app/window_restore.h"

#include "app/archive_list.h"
#include "app/client_table.h"
#include "app/delvoka.h"
#include "app/purge.h"
#include "app/restore.h"
#include "app/texts.h"
#include "runtime/os/os.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

RestoreArchive& restore_in_force() {
  static RestoreArchive restore;
  return restore;
}

// The archives' names, as the file dialog lists them.
constexpr const char* archive_pattern = "KL_*.zip";

// The folder as it reaches the file system, for a dialog that knows nothing of the layer's
// spellings; the program's folder while the archive folder does not exist.
std::string dialog_folder() {
  for (const std::string& folder : {archive_folder(), program_folder()}) {
    auto found = os::platform().stat_entry(folder);
    auto resolved = os::platform().resolve(folder);
    if (found.ok() && (found->attributes & os::attr_directory) != 0 && resolved.ok()) return resolved.value();
  }
  return program_folder();
}

// The name of the chosen file, as the question shows it.
std::string file_name_of(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return os::display_name(separator == std::string::npos ? path : path.substr(separator + 1));
}

}  // namespace

RestoreArchive set_restore_archive(RestoreArchive restore) {
  RestoreArchive previous = std::move(restore_in_force());
  restore_in_force() = std::move(restore);
  return previous;
}

bool restore_offered() { return static_cast<bool>(restore_in_force()); }

RestoreOutcome restore_client_from(const std::string& archive_path) {
  ClientRestore restore(archive_path);
  RestoreOutcome outcome;
  for (const std::string& line : restore.carry_out()) {
    if (!outcome.message.empty()) outcome.message += "\r\n";
    outcome.message += line;
  }
  outcome.restored = restore.restored();
  return outcome;
}

void restore_from_archive() {
  // The run holds the rows by number and refills the list itself at its end.
  if (purge_running()) {
    ui::MSGINFO(rt::Value(texts().purge_in_progress));
    return;
  }
  const RestoreArchive restore = restore_in_force();
  if (!restore) return;
  const std::optional<std::string> archive =
      ui::choose_file({texts().restore_title, dialog_folder(), texts().archive_filter, archive_pattern});
  if (!archive) return;
  const std::string question =
      texts().restore_question_head + file_name_of(*archive) + texts().restore_question_tail;
  if (!ui::MSGYESNO(rt::Value(question), {.default_no = true})) return;
  const RestoreOutcome outcome = restore(*archive);
  if (outcome.restored) {
    ui::MSGINFO(rt::Value(outcome.message));
  } else {
    ui::MSGSTOP(rt::Value(outcome.message));
  }
  // Also after a refusal: the list shows the table as it now is.
  POPUNI();
}

}  // namespace delvoka
