/*
 * Keeps the fixed driver registry and each thread's own map of numbered work areas, and turns file
 * names and aliases into the forms an open needs. open_into_area resolves the file name, opens the
 * table and checks the alias before storing the area through put. close_area takes the area out
 * before closing its table. The cached current-area pointer follows the current number and is
 * refreshed by select, put and take, the only members that change it.
 */
#include "engine/work_area_table.h"

#include <algorithm>

#include "engine/errors.h"
#include "runtime/text/ascii.h"
#include "runtime/values/settings.h"

namespace engine {

namespace {

const std::vector<Driver>& registry() {
  static const std::vector<Driver> drivers{{"DBF"}, {"DBFFPT"}, {"DBFBLOB"}, {"DBFNTX"}};
  return drivers;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// An alias may carry trailing blanks (a name read from a fixed-width field).
std::string_view without_trailing_blanks(std::string_view alias) {
  std::size_t end = alias.size();
  while (end > 0 && alias[end - 1] == ' ') --end;
  return alias.substr(0, end);
}

std::size_t name_part_start(std::string_view file) {
  std::size_t start = file.size();
  while (start > 0 && !is_separator(file[start - 1])) --start;
  return start;
}

std::string joined(const std::string& folder, std::string_view name) {
  if (folder.empty() || is_separator(folder.back())) return folder + std::string(name);
  return folder + "\\" + std::string(name);
}

bool entry_exists(const std::string& path) { return os::platform().stat_entry(path).ok(); }

}  // namespace

const Driver* find_driver(std::string_view name) {
  const std::string wanted = rt::ascii_upper(name);
  for (const Driver& driver : registry())
    if (driver.name == wanted) return &driver;
  return nullptr;
}

const Driver& default_driver() {
  static const Driver* chosen = [] {
    // DBFCDX is absent from this registry, so DBFNTX is found first; the pick is made once and
    // kept in a function-local static.
    for (const char* name : {"DBFNTX", "DBFCDX", "DBFFPT", "DBF"})
      if (const Driver* driver = find_driver(name)) return driver;
    return &registry().front();
  }();
  return *chosen;
}

const Driver* driver_or_default(std::string_view name) {
  // A non-empty unknown name yields nullptr, not the default.
  return name.empty() ? &default_driver() : find_driver(name);
}

WorkAreas& WorkAreas::of_thread() {
  thread_local WorkAreas areas;
  return areas;
}

WorkArea* WorkAreas::area(int number) const {
  auto found = areas_.find(number);
  return found == areas_.end() ? nullptr : found->second.get();
}

void WorkAreas::select(int number) {
  current_ = number;
  // An empty number may be selected; current_area stays nullptr until a table is put there.
  current_area_ = area(number);
}

int WorkAreas::first_free() const {
  // The map is ordered by number, so the walk stops at the first gap. With areas 1, 2 and 4 open
  // the result is 3. Reaching 65535 gives 0.
  int candidate = 1;
  for (const auto& [number, unused] : areas_) {
    if (number != candidate) break;
    ++candidate;
  }
  return candidate < highest_area ? candidate : 0;
}

// Compared in place: field reads through an alias look areas up once per value.
WorkArea* WorkAreas::by_alias(std::string_view alias) const {
  const std::string_view wanted = without_trailing_blanks(alias);
  if (wanted.empty()) return nullptr;
  for (const auto& [number, area] : areas_)
    if (rt::equal_ignoring_case(area->alias, wanted)) return area.get();
  return nullptr;
}

void WorkAreas::put(std::unique_ptr<WorkArea> area) {
  const int number = area->number;
  // An area already at this number is replaced, and the old one is destroyed here without close
  // being called.
  areas_[number] = std::move(area);
  if (number == current_) current_area_ = areas_[number].get();
}

std::unique_ptr<WorkArea> WorkAreas::take(int number) {
  auto found = areas_.find(number);
  if (found == areas_.end()) return nullptr;
  std::unique_ptr<WorkArea> area = std::move(found->second);
  areas_.erase(found);
  if (number == current_) current_area_ = nullptr;
  return area;
}

std::vector<int> WorkAreas::open_numbers() const {
  std::vector<int> numbers;
  for (const auto& entry : areas_) numbers.push_back(entry.first);
  return numbers;
}

bool valid_alias(std::string_view alias) {
  const std::size_t end = without_trailing_blanks(alias).size();
  // The checks cover only the text before trailing blanks, so "AB  " is valid and " AB" is not.
  if (end == 0 || end > 63 || !(is_letter(alias[0]) || alias[0] == '_')) return false;
  return std::all_of(alias.begin(), alias.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char c) { return is_letter(c) || is_digit(c) || c == '_'; });
}

std::string normal_alias(std::string_view alias) { return rt::ascii_upper(without_trailing_blanks(alias)); }

int reserved_letter_area(std::string_view alias) {
  const std::string name = normal_alias(alias);
  if (name.size() != 1) return 0;
  if (name[0] >= 'A' && name[0] <= 'K') return name[0] - 'A' + 1;
  // M names the highest area; L and every other letter give 0.
  return name[0] == 'M' ? highest_area : 0;
}

std::string alias_from_file(std::string_view file) {
  // The name part starts after the last backslash, slash or colon, and the last dot ends it. So
  // "C:\data\sales.dbf" gives "SALES".
  std::string_view name = file.substr(name_part_start(file));
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  std::string alias = normal_alias(name);
  if (alias.size() > 63) alias.resize(63);
  return alias;
}

std::string table_file_name(std::string_view file, bool search) {
  const std::size_t start = name_part_start(file);
  std::string name(file);
  // Only the name part is tested for a dot, so a dot in a folder name does not stop ".dbf" being
  // added.
  if (file.substr(start).find('.') == std::string_view::npos && rt::setting_on(rt::set_id::defextensions))
    name += ".dbf";
  if (start == 0) {
    const std::string folder = rt::setting_text(rt::set_id::default_folder);
    if (!search) {
      name = joined(folder, name);
    } else if (!folder.empty() && entry_exists(joined(folder, name))) {
      name = joined(folder, name);
    } else {
      const std::string path = rt::setting_text(rt::set_id::path);
      for (std::size_t at = 0; at < path.size();) {
        std::size_t stop = path.find_first_of(";,", at);
        if (stop == std::string::npos) stop = path.size();
        const std::string candidate = joined(path.substr(at, stop - at), name);
        if (stop > at && entry_exists(candidate)) {
          name = candidate;
          break;
        }
        at = stop + 1;
      }
    }
  }
  if (name.size() > 263) name.resize(263);
  return name;
}

void close_area(int number) {
  std::unique_ptr<WorkArea> area = WorkAreas::of_thread().take(number);
  // The area leaves the map before close runs, so an error raised while closing cannot leave it
  // registered.
  if (area) area->table->close();
}

bool open_into_area(int number, const Driver& driver, std::string_view file,
                    const std::optional<std::string>& alias, bool shared, bool read_only) {
  // AUTOSHARE at 2 forces an exclusive open whatever was asked.
  if (rt::setting_number(rt::set_id::autoshare) == 2) shared = false;
  const std::string path = table_file_name(file);
  std::unique_ptr<dbf1::Table> table =
      dbf1::Table::open({driver.name, path, shared ? os::Share::shared : os::Share::exclusive,
                         read_only ? os::Access::read : os::Access::read_write});
  if (!table) return false;
  // An empty alias skips both checks and leaves the area reachable only by number.
  const std::string given = alias ? *alias : alias_from_file(path);
  if (!given.empty()) {
    if (!valid_alias(given)) {
      rt::raise({17, 1010, "DBCMD", 0, "", given, "", rt::can::fall_back});
      return false;
    }
    // A single reserved letter, or an alias already held by another area, is refused, and the
    // opened table is discarded as the function returns.
    if (reserved_letter_area(given) != 0 || WorkAreas::of_thread().by_alias(given) != nullptr) {
      rt::raise({18, 1011, "DBCMD", 0, "", given, "", rt::can::fall_back});
      return false;
    }
  }
  auto area = std::make_unique<WorkArea>();
  area->number = number;
  area->driver = &driver;
  area->alias = normal_alias(given);
  area->table = std::move(table);
  WorkAreas::of_thread().put(std::move(area));
  return true;
}

}  // namespace engine
