// The database functions: the only way the tool's routines and the user-interface
// layer reach tables. Every function acts on the current work area of the calling
// thread (the tool has one). Failures are raised as error records through the
// installed handler (runtime/error); what a function returns after the handler
// answered is stated with each function.
//
// Names follow the system's own; see docs/names.md for the few the C++ language
// or the C library forced to change (EOF_, DBPACK, DBAPP, ...).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/os/os.h"
#include "runtime/values/value.h"

namespace db {

// --- Work areas -------------------------------------------------------------------

// Selects an area by number (below 1, or 65535 and above: the first free area).
void DBSELECTAREA(long long area);
// Selects an area by text: leading digits are a number; A..K and M name areas 1..11
// and 65535; anything else is an alias of an open area (15/1002 when unknown).
void DBSELECTAREA(std::string_view area);

// Opens a table in the target area. alias: nullopt derives it from the file name, ""
// gives no alias. shared: nullopt means the opposite of the EXCLUSIVE setting.
// Returns true when the table was opened; on false the area number stays current and
// empty (a sharing violation sets NETERR through the handler).
bool DBUSEAREA(bool new_area, std::string_view driver, std::string_view file,
               std::optional<std::string> alias = std::nullopt, std::optional<bool> shared = std::nullopt,
               bool read_only = false, std::string_view codepage = {}, long long connection = 0);

// The network-error flag; the second form sets it and returns the value before.
bool NETERR();
bool NETERR(bool flag);

void DBCLOSEAREA();
void DBCLOSEALL();
void DBCOMMIT();

// The current area number (0 to 65535).
long long current_area();
// The alias of the current area, upper case; empty when it has none or holds no table.
std::string ALIAS();

// --- Positioning and cursor state -------------------------------------------------

void DBGOTO(const rt::Value& record);  // a non-number raises 33/1020; NIL raises 1/1003
void DBGOTO(long long record);
void DBGOTOP();
void DBSKIP(long long count = 1);
bool EOF_();
bool BOF();
long long RECNO();
long long RECCOUNT();
long long LASTREC();
long long FCOUNT();
bool DELETED();

// --- Fields -----------------------------------------------------------------------

// Reads a field of the current record of the current area by position (1-based);
// NIL when the position is outside the fields or the read failed.
rt::Value FIELDGET(long long position);
// Writes a field; false when the write failed (after the handler's answer).
bool FIELDPUT(long long position, const rt::Value& value);
// Position of a field by name (upper-cased, trimmed, at most 63 characters); 0 when absent.
long long FIELDPOS(std::string_view name);
// The bytes a field of the current record holds, before any decoding: what another
// program wrote there, where FIELDGET reads " 1e2" as 1. Empty when the position is
// outside the fields or the record cannot be read.
std::string field_bytes(long long position);
// Field descriptions of the current area: name, type letter, length, decimals.
struct FieldInfo {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};
std::vector<FieldInfo> DBSTRUCT();

// alias->field: reads or assigns a field of the area named by the alias, leaving the
// current area as it was.
rt::Value alias_field(std::string_view alias, std::string_view field);
void assign_alias_field(std::string_view alias, std::string_view field, const rt::Value& value);

// Which file the table of the current area reaches through its open (the identity
// Platform::file_id gives a path): a file renamed or copied over it since the open is
// another file. 6 when the area holds no table.
os::Result<os::FileId> table_file_id();

// --- Locks ------------------------------------------------------------------------

bool RLOCK();
bool FLOCK();
void DBUNLOCK();
std::vector<long long> DBRLOCKLIST();

// --- Deletion and packing ---------------------------------------------------------

void DBDELETE();
void DBRECALL();
// __DBPACK: compacts the table of the current area in place (exclusive only). The
// progress block is called after every `every` records read.
void DBPACK(std::function<void()> progress = nullptr, long long every = 1);
// Whether a pack of the table file (named as for DBUSEAREA) ended in the middle and left
// its progress marker beside the table: until the next exclusive open finishes that
// pack, the file may hold the records it moved twice. Other programs never see the
// marker; a tool that shares the table finishes the pack before it works with the table.
bool pack_interrupted(std::string_view file);
// Whether the exclusive open of the current area's table finished such a pack: the pass
// went on from its marker to its end. False when there was none to finish, and when the
// marker had been cut short while it was made: no record had moved then, so the open
// only removed it and the table keeps its deleted records.
bool pack_finished_at_open();

// --- Creation and appending -------------------------------------------------------

// Appends a blank record to the current area and stands on it; in shared mode the new
// record is written at once, locked, and the header rewritten. release_others releases
// the area's other record locks first. False when the append failed (40/1024 on a
// shared table whose new record cannot be locked, 39/1025 on a read-only one).
bool DBAPPEND(bool release_others = true);

// DBCREATE(file, structure[, driver[, keep open[, alias]]]): keep_open is NIL (create
// and close), true (first free area) or false (the current area). Returns true when
// the table was created; NIL result (argument errors) is reported as false.
bool DBCREATE(std::string_view file, const rt::Value& structure, std::string_view driver = {},
              const rt::Value& keep_open = rt::Value(), std::string_view alias = {});

// __DBAPP: appends the records of a table file to the current area. fields: an empty
// array (or NIL) means all fields.
struct AppendScope {
  std::function<bool()> for_condition;
  std::function<bool()> while_condition;
  std::optional<long long> next;
  rt::Value record;  // NIL: none
  bool rest = false;
};
bool DBAPP(std::string_view file, const rt::Value& fields = rt::Value(), const AppendScope& scope = {},
           std::string_view driver = {}, long long connection = 0, std::string_view codepage = {});

// --- What the fatal error report lists --------------------------------------------

struct AreaSummary {
  long long area = 0;
  std::string alias;
  long long recno = 0;
  std::string filter;
  long long index_order = 0;
};
// Every open area in ascending area number.
std::vector<AreaSummary> open_areas();

}  // namespace db
