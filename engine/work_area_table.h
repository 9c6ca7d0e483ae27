// The driver registry and the work-area table of the calling thread: numbered areas,
// each holding at most one open table under an alias.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbf1/table.h"

namespace engine {

struct Driver {
  std::string name;
};

// The registered driver of that name (compared in upper case); nullptr when none.
const Driver* find_driver(std::string_view name);
// The first of DBFNTX, DBFCDX, DBFFPT, DBF that is registered, chosen at first need.
const Driver& default_driver();
// A given name, or the default driver for an empty one; nullptr when unknown.
const Driver* driver_or_default(std::string_view name);

struct WorkArea {
  int number = 0;
  const Driver* driver = nullptr;
  std::string alias;  // upper case; empty: reached only by number
  std::unique_ptr<dbf1::Table> table;
};

inline constexpr int highest_area = 65535;

class WorkAreas {
 public:
  static WorkAreas& of_thread();

  int current_number() const { return current_; }
  // The current area when it holds a table, else nullptr.
  WorkArea* current_area() const { return current_area_; }
  WorkArea* area(int number) const;
  void select(int number);
  // The lowest number from 1 up (at most 65534) holding no table; 0 when none.
  int first_free() const;
  WorkArea* by_alias(std::string_view alias) const;

  void put(std::unique_ptr<WorkArea> area);
  // Takes the area out of the table without closing anything.
  std::unique_ptr<WorkArea> take(int number);
  std::vector<int> open_numbers() const;

 private:
  std::map<int, std::unique_ptr<WorkArea>> areas_;
  int current_ = 1;
  WorkArea* current_area_ = nullptr;
};

// Alias names: a letter or "_" first, then letters, digits or "_", 1 to 63 characters,
// trailing blanks allowed. normal_alias gives the upper-case form without them.
bool valid_alias(std::string_view alias);
std::string normal_alias(std::string_view alias);
// The area a single reserved letter names (A..K: 1..11, M: 65535), else 0.
int reserved_letter_area(std::string_view alias);
// The alias a file name gives: its name part without extension, upper case.
std::string alias_from_file(std::string_view file);

// The table file a name leads to: ".dbf" added when the name has no extension (and
// DEFEXTENSIONS is on); a bare name looked for under DEFAULT and PATH. `search` false
// places a bare name in the DEFAULT folder without looking.
std::string table_file_name(std::string_view file, bool search = true);

// Orderly close of an area's table, then its removal from the table. Errors raised
// while closing do not keep the area open.
void close_area(int number);

// Opens a table into an area (the driver's part of DBUSEAREA from the open on).
// alias: nullopt derives it from the file name, "" means none.
bool open_into_area(int number, const Driver& driver, std::string_view file,
                    const std::optional<std::string>& alias, bool shared, bool read_only);

}  // namespace engine
