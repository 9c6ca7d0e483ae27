// Where a purge run puts its clients' archives, and whether it writes them: the
// "[Arhiva]" section of Delvoka.ini beside the program, and the console's overrides for
// one run.
//
//   [Arhiva]
//   ; relative to the program's folder, or absolute (a UNC path too)
//   Mapa=ARHIVA
//   ; 1 writes archives, 0 purges as the tool always did
//   Ukljucena=1
//
// A comment has a line of its own: after a value it would be part of the value.
//
// A missing file, or one without the section, means archives on, in ARHIVA beside
// DATA. Blank lines, comments (";" or "#") and other sections are passed over; anything
// else the file holds is refused, never guessed at: a purge does not start on a setting
// that may not be the one the office meant.
#pragma once

#include <optional>
#include <string>

namespace delvoka {

inline constexpr const char* settings_file_name = "Delvoka.ini";

struct ArchiveSettings {
  bool enabled = true;
  // The archive folder as the tool spells it: absolute, or the program's folder with the
  // configured name after it.
  std::string folder;
};

struct SettingsRead {
  std::optional<ArchiveSettings> settings;
  // Why the file was refused (Windows-1250, names the file and the line); empty when read.
  std::string refusal;
};

// What the console's command line says for this run; unset parts leave the file's.
struct ArchiveOverride {
  std::optional<std::string> folder;  // --archive-dir, resolved as Mapa= is
  bool off = false;                   // --no-archive
};
void override_archive_settings(const ArchiveOverride& override_for_run);

// Reads Delvoka.ini beside the program, through the OS layer, and applies the override.
// An override does not excuse a malformed file: it is refused all the same.
SettingsRead read_archive_settings();

// Parses the bytes of a settings file (`file` names it in the refusal): UTF-8, with or
// without a byte order mark, or else Windows-1250.
SettingsRead parse_archive_settings(const std::string& bytes, const std::string& file);

}  // namespace delvoka
