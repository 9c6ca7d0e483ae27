// Turning the rows of a structure array into the fields and descriptors of a new table.
#pragma once

#include "engine/dbf1/table.h"
#include "runtime/values/value.h"

namespace dbf1 {

enum class DefinitionOutcome {
  ok,
  refused_type,   // a type not in the list, or N/F longer than 255: an argument error
  silent_failure  // an empty name, or a record longer than 65,535 bytes: no error
};

// Fills `table.fields`, `table.descriptor_bytes` and `table.version` from checked rows
// (each an array of name, type, length, decimals).
DefinitionOutcome define_table(const rt::Array& rows, NewTable& table);

// The name a row gives: leading blanks, tabs, CR and LF skipped, at most 10
// characters, trailing blanks dropped, a..z raised.
std::string defined_field_name(const std::string& given);

// The empty memo file (".fpt" kind, 64-byte blocks) that a table with memo fields
// carries beside it.
std::string empty_memo_file();
std::string memo_file_name(const std::string& table_path);

}  // namespace dbf1
