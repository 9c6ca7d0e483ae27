// The window's restore command ("Vrati klijenta iz arhive..."): the operator picks an
// archive in the platform's own file dialog, which starts in the archive folder, is asked
// once more, and the client is put back by the restore the program has set; the grid is
// then filled again from the client table.
#pragma once

#include <functional>
#include <string>

namespace delvoka {

struct RestoreOutcome {
  bool restored = false;
  std::string message;  // what the operator is told, Windows-1250
};

// Puts back the client an archive holds (the archive's path as the OS layer takes it).
// It tells nothing itself: the command shows the outcome's message.
using RestoreArchive = std::function<RestoreOutcome(const std::string& archive_path)>;

// The restore the window's command runs; returns the one it replaces. While none is set
// the main window offers no restore command: main_window::define() offers it only then.
RestoreArchive set_restore_archive(RestoreArchive restore);
bool restore_offered();

// The restore the window program sets: the archive checked whole, the client put back
// (or the refusal logged), and the lines it gives as the message.
RestoreOutcome restore_client_from(const std::string& archive_path);

// The command: refused (an information box) while a purge run works; otherwise the file
// dialog in the archive folder (the program's folder while there is no archive folder),
// the question "Vratiti klijenta iz arhive NAME?" with No as its default, the restore,
// its message in an information box (restored) or a stop box (not restored), and the
// grid filled again. A cancelled dialog or a No does nothing more.
void restore_from_archive();

}  // namespace delvoka
