// What a client's archive holds and how its parts are named: the purge writes one for
// every client it removes, the restore and the archive list read them.
//
// An archive is one ZIP file in the archive folder, named
// "KL_005_20261217-203015_Peti_d.o.o.zip" (number, local date and time, the client's
// name in letters any file system takes), holding:
//   MODULE/KL_nnn/...  every module folder of the client, as the module spells it;
//   klijent.dbf        the client's record, as a one-record table of the client table's
//                      layout;
//   sadrzaj.txt        what an operator reads first (UTF-8, CR LF): the client, when,
//                      where, by whom and by which program it was written, and every file
//                      with its size, time and CRC-32. A restore holds the archive's
//                      entries to this list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/os/os.h"

namespace delvoka::archive_format {

inline constexpr std::string_view contents_entry = "sadrzaj.txt";
inline constexpr std::string_view record_entry = "klijent.dbf";
// The archive folder beside DATA when the settings name none.
inline constexpr std::string_view default_folder = "ARHIVA";
inline constexpr std::string_view extension = ".zip";

// --- The archive's file name ---------------------------------------------------------

// "KL_nnn_YYYYMMDD-HHMMSS_" + safe_client_name(name) + ".zip". The number is 0 to 999.
std::string file_name(long long number, const os::LocalDateTime& written, std::string_view client_name_cp1250);

// The client's name (Windows-1250, as the table holds it) in letters every file system
// and every unzipper takes: Croatian letters without their marks (Č as C, Đ as D), ASCII
// letters, digits, "-" and "." kept, every run of anything else one "_", none at either
// end, at most 40 bytes; "klijent" for a name that leaves nothing.
std::string safe_client_name(std::string_view client_name_cp1250);

struct FileNameParts {
  long long number = 0;
  os::LocalDateTime written;
  std::string client;  // the safe name part
};
// The parts of a name file_name() makes (any case of "KL_" and ".zip"); nullopt for
// any other name.
std::optional<FileNameParts> parse_file_name(std::string_view name);

// --- sadrzaj.txt -----------------------------------------------------------------------

struct ListedFile {
  std::string entry;  // the archive entry's name, "FIZO/KL_005/SUB/a.dbf"
  std::uint64_t size = 0;
  os::LocalDateTime modified;  // local time, to the second
  std::uint32_t crc32 = 0;
};

struct Contents {
  long long number = 0;
  std::string client_name;  // UTF-8
  os::LocalDateTime written;
  std::string station, user, program;  // UTF-8; program: "delvoka 1.1"
  std::vector<ListedFile> files;       // every file of the client's folders (not klijent.dbf)
};

// The text of sadrzaj.txt. Every value and name is written with the bytes below 32,
// DEL and "%" as "%" and two hexadecimal digits, so that a name with a line end or a
// tab stays one field of one line and comes back exactly.
std::string write_contents(const Contents& contents);

struct ParsedContents {
  std::optional<Contents> contents;
  std::string error;  // why the text is not a sadrzaj.txt of this tool, when it is not
};
// Reads a text write_contents() made; anything else is refused with the line at fault.
ParsedContents parse_contents(std::string_view text);

}  // namespace delvoka::archive_format
