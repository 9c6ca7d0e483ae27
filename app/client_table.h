// The client table as a file: where it lies, its layout, and its open in work area 1.
#pragma once

#include <optional>
#include <string>

#include "runtime/os/os.h"
#include "runtime/values/value.h"

namespace delvoka {

// Opened for work under the current directory (the engine adds ".dbf").
inline constexpr const char* client_table_for_work = "data\\klijenti";
// The folder that table lies in.
inline constexpr const char* data_folder_for_work = "data";
inline constexpr const char* client_alias = "KLIJENTI";

// The executable's directory, without a trailing separator.
std::string program_folder();
// The client table beside the program: program_folder() + "\data\klijenti.dbf".
std::string client_table_beside_program();

// The nine fields of the current layout as a structure array for DBCREATE.
rt::Value current_layout();
inline constexpr long long current_field_count = 9;

// Opens the client table in work area 1 with the given sharing. False when another
// program keeps it from opening (NETERR). An open notes in the run of the tool which
// folder holds the table it opened, for the purge to find it again whatever is renamed
// meanwhile.
bool open_client_table(bool shared);
// The folder the client table of work area 1 was opened in, by the identity taken at the
// open; nullopt when none was open in this run of the tool or the open could not be
// matched to its folder.
std::optional<os::FileId> open_table_folder();
// Whether DATA\klijenti.dbf under the current directory still is the file work area 1
// has open: false once another file (a restored copy) has taken its place.
bool open_table_in_place();

}  // namespace delvoka
