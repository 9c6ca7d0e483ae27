// The client table as the routines use it: where it lies, its layout, and the client
// row built from its current record.
#pragma once

#include <string>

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

// The client row of the current record of work area 1: mark index (1 when BRISATI is
// true), ALLTRIM(NAZIV), ALLTRIM(STR(BROJ)).
rt::Array client_row();
// Client rows of the current area read by field positions found once: a fill reads
// thousands of rows, and finding the fields through the alias for every value costs
// more than reading the values. Positions are taken only while the current area holds
// the client table under its alias; otherwise, and for a row with a value that cannot be
// read, the row is read through the alias as client_row() reads it, which raises the
// error the system's own expression would.
class ClientRowReader {
 public:
  ClientRowReader();
  rt::Array row() const;

 private:
  long long mark_ = 0, name_ = 0, number_ = 0;
};
// The client number of the current record of work area 1.
rt::Number client_number();
// Whether the current record of work area 1 carries the delete mark.
bool client_marked();

// Opens the client table in work area 1 with the given sharing. False when another
// program keeps it from opening (NETERR).
bool open_client_table(bool shared);

}  // namespace delvoka
