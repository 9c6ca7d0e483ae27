// What a test does to the machine beside the tool's own layer: the environment, the
// current directory, read-only entries, temporary folders. One implementation per
// platform, chosen by the build.
#pragma once

#include <string>

namespace testing_support {

void set_environment(const std::string& name, const std::string& value);
void clear_environment(const std::string& name);

std::string current_directory();
bool change_directory(const std::string& path);

// Takes the write permission away as the platform knows it: no write permission bits
// on POSIX, the read-only attribute on Windows.
void make_read_only(const std::string& path);

// Marks an entry hidden as the platform knows it: on POSIX a name that begins with "."
// is hidden already, on Windows the hidden attribute is set.
void make_hidden(const std::string& path);

// Makes `link` a link to `target` (a file or a folder) that the platform shows as one:
// a symbolic link on POSIX, on Windows a junction for a folder and a symbolic link for
// a file. Under Wine, which makes neither, a Unix symbolic link to a folder, which Wine
// shows as a reparse point. False where no such link can be made.
bool make_link(const std::string& link, const std::string& target);
inline constexpr const char* no_file_links =
    "no file link this system shows as one: Windows makes one only in the developer mode, and Wine shows a "
    "Unix link to a file as the file itself";

// A symbolic link of the system beneath: a POSIX one on POSIX, and under Wine a Unix one,
// whatever Wine shows of it (a link to a file as the file itself, a dangling link not
// at all); false on Windows itself. The target need not exist.
bool make_unix_link(const std::string& link, const std::string& target);

// On Windows, mounts the volume that holds `folder` again at the new folder `folder`, as
// Windows mounts a volume in a folder (a reparse point naming the volume); false where
// none can be made (Wine makes no reparse points) and on POSIX, whose mounts need root.
bool make_mount_point(const std::string& folder);

// A second name for a file (a hard link); false when the file system has none.
bool make_hard_link(const std::string& link, const std::string& target);

// The language the tests give the console programs they start (LC_ALL): it selects
// Windows-1250 as the runtime code page, in which a Windows program writes to a pipe.
inline constexpr const char* console_language = "sl_SI";
// What a console program's output through a pipe holds for a UTF-8 text under that
// language: the text itself on POSIX, where terminals take UTF-8; its Windows-1250
// bytes on Windows.
std::string piped_text(const std::string& utf8);

// Wine's version when the test runs under Wine, otherwise "". A test that Wine cannot
// pass (where Wine is known to differ from Windows) skips itself with the reason.
std::string wine_version();

// Why a test skips the part Wine cannot show.
inline constexpr const char* wine_follows_links =
    "Wine 8 follows every link, FILE_FLAG_OPEN_REPARSE_POINT included, so no Windows program can remove one "
    "as a link; the layer refuses (5) rather than reach the target";

inline constexpr const char* wine_deletes_by_path =
    "Wine opens and deletes files by the path their folder was opened under, not by the folder itself; once "
    "that path leads elsewhere, the layer refuses (5) what it reaches there";

// A new empty folder for temporary files, and its removal with everything in it (tests
// leave read-only entries, unreadable folders and links behind on purpose).
std::string new_temporary_folder();
void remove_tree(const std::string& root);

}  // namespace testing_support
