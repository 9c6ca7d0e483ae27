/*
 * Reads Delvoka.ini from the program's folder, decodes it to UTF-8, and parses it line by line
 * starting from archives on in the default folder. A missing file parses as empty text and so
 * yields those defaults. An unreadable file or any line outside the known forms yields a refusal
 * instead of settings. The run's override, stored beforehand, is applied only after a successful
 * parse.
 */
#include "app/archive_settings.h"

#include "app/archive_format.h"
#include "app/client_table.h"
#include "app/texts.h"
#include "runtime/os/os.h"
#include "runtime/text/ascii.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {

// Set once per run; read_archive_settings applies whatever it holds at each call.
ArchiveOverride override_in_force;

// A settings file is a few lines; anything this long is not one.
constexpr std::uint64_t largest_file = 64 * 1024;

// A drive letter with a colon, "C:" or "c:", also counts as absolute, while "ARHIVA" or
// "..\ARHIVA" is joined to the program's folder.
bool absolute_path(const std::string& path) {
  if (path.starts_with("/") || path.starts_with("\\")) return true;  // a UNC path too
  return path.size() >= 2 && path[1] == ':' && rt::ascii_upper(path[0]) >= 'A' &&
         rt::ascii_upper(path[0]) <= 'Z';
}

std::string resolved_folder(const std::string& folder) {
  return absolute_path(folder) ? folder : program_folder() + "\\" + folder;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

SettingsRead refused_line(const std::string& file, std::size_t number, const std::string& line) {
  return {std::nullopt, texts().settings_bad_line + os::display_name(file) + texts().settings_line_number +
                            std::to_string(number) + ": " + rt::utf8_to_cp1250(line) + texts().purge_not_started};
}

// The file's text in UTF-8. Notepad saves it as UTF-8, with or without a byte order
// mark, or in the system's 8-bit code page, Windows-1250 in a Croatian office: text that
// is not UTF-8 can only be that.
std::string settings_text(std::string_view bytes) {
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  if (bytes.starts_with(byte_order_mark)) bytes.remove_prefix(byte_order_mark.size());
  return rt::is_utf8(bytes) ? std::string(bytes) : rt::cp1250_to_utf8(bytes);
}

SettingsRead unreadable(const std::string& file) {
  return {std::nullopt, texts().settings_unreadable + os::display_name(file) + texts().purge_not_started};
}

// One line of the [Arhiva] section; false when it is not a setting of it.
bool take_setting(const std::string& key, const std::string& value, ArchiveSettings& settings) {
  // Keys compare without regard to case, but only the exact values 1 and 0 are taken; "yes" or "2"
  // gets the line refused.
  if (rt::equal_ignoring_case(key, "Ukljucena") && (value == "1" || value == "0")) {
    settings.enabled = value == "1";
    return true;
  }
  // An empty Mapa= is refused rather than read as the program's folder.
  if (rt::equal_ignoring_case(key, "Mapa") && !value.empty()) {
    settings.folder = resolved_folder(value);
    return true;
  }
  return false;
}

}  // namespace

void override_archive_settings(const ArchiveOverride& override_for_run) {
  override_in_force = override_for_run;
}

SettingsRead parse_archive_settings(const std::string& bytes, const std::string& file) {
  const std::string text = settings_text(bytes);
  ArchiveSettings settings{true, resolved_folder(std::string(archive_format::default_folder))};
  bool in_archive_section = false;
  std::size_t number = 0;
  // Lines split on LF with a trailing CR dropped, so CR LF and LF files read alike. number counts
  // every line, blank and comment lines included, to match an editor.
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(from, end - from);
    if (raw.ends_with('\r')) raw.pop_back();
    from = end + 1;
    ++number;
    const std::string line = trimmed(raw);
    if (line.empty() || line.starts_with(";") || line.starts_with("#")) continue;
    // A header needs at least one character between the brackets; "[]" falls through and, having
    // no '=', is refused.
    if (line.starts_with("[") && line.ends_with("]") && line.size() > 2) {
      in_archive_section = rt::equal_ignoring_case(trimmed(line.substr(1, line.size() - 2)), "Arhiva");
      continue;
    }
    const std::size_t equals = line.find('=');
    // A line without '=' or with an empty key is refused in any section.
    if (equals == std::string::npos || trimmed(line.substr(0, equals)).empty())
      return refused_line(file, number, raw);
    if (!in_archive_section) continue;  // another part of the program's settings
    // In [Arhiva], an unknown key or a bad value is refused; a repeated key overwrites the earlier
    // one.
    if (!take_setting(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), settings))
      return refused_line(file, number, raw);
  }
  return {settings, std::string()};
}

SettingsRead read_archive_settings() {
  const std::string file = program_folder() + "\\" + settings_file_name;
  std::string text;
  auto opened =
      os::platform().open_file(file, os::Access::read, os::Share::shared, os::Disposition::open_existing);
  if (opened.ok()) {
    auto size = opened.value()->size();
    // A file above 64 KiB, or one whose size or bytes cannot be read in full, is refused as
    // unreadable.
    if (!size.ok() || size.value() > largest_file) return unreadable(file);
    text.resize(static_cast<std::size_t>(size.value()));
    auto got = opened.value()->read_at(0, text.data(), text.size());
    if (!got.ok() || got.value() != text.size()) return unreadable(file);
  } else if (opened.code() != os::code::file_not_found && opened.code() != os::code::path_not_found) {
    return unreadable(file);
  }
  SettingsRead read = parse_archive_settings(text, file);
  if (!read.settings) return read;
  if (override_in_force.folder) read.settings->folder = resolved_folder(*override_in_force.folder);
  if (override_in_force.off) read.settings->enabled = false;
  return read;
}

}  // namespace delvoka
