// Samba's SMB clients as the layer sees them: their share modes live in the server's own
// tables, which its status tool reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

// Share-mode bits and access rights of an SMB open, as Windows and Samba number them.
namespace smb {
inline constexpr std::uint32_t share_read = 0x1, share_write = 0x2;
inline constexpr std::uint32_t read_data = 0x1, write_data = 0x2, append_data = 0x4, execute = 0x20,
                               delete_access = 0x10000;
}  // namespace smb

// Whether an existing open with `their_access` granted, sharing `their_share` with
// others, refuses a new open with `access` and `share`, by the Windows rule: only opens
// that reach the data or may delete take part, and each side must allow what the other
// asks for. The tool's shared open never lets others delete.
bool share_modes_conflict(std::uint32_t their_access, std::uint32_t their_share, Access access, Share share);

// Whether the status report of a Samba server (`smbstatus -L --json`) names an open of
// the file `file` that refuses an open with `access` and `share`; 13 when the report is
// not what that tool writes.
Result<bool> report_names_refusing_open(std::string_view report, const FileId& file, Access access,
                                        Share share);

// The same from the text form of the report (`smbstatus -L`), which Samba 4.17 still
// writes where its JSON form aborts (an open with an access right the JSON writer cannot
// name). The text names a file only by its share's path and its name in the share, both
// of which may hold blanks: `is_the_file` says whether a path (share path + "/" + name)
// is the file asked about. 13 unless every line is one that tool writes.
Result<bool> text_report_names_refusing_open(std::string_view report,
                                             const std::function<bool(const std::string&)>& is_the_file,
                                             Access access, Share share);

// Platform::held_by_file_server_client.
Result<bool> held_by_file_server_client(const std::string& path, Access access, Share share);

}  // namespace os::posix
