// The database functions that choose, open, commit and close work areas, and the
// field access through an alias.
#include "engine/db.h"
#include "engine/errors.h"
#include "engine/work_area_table.h"
#include "runtime/values/settings.h"

namespace db {

namespace {

using engine::WorkAreas;

int area_or_first_free(long long number) {
  // Numbers from 1 up to one below highest_area are used as given; anything else, including 0 and
  // negatives, picks the first free area.
  if (number < 1 || number >= engine::highest_area) return WorkAreas::of_thread().first_free();
  return static_cast<int>(number);
}

// The area number a text names: leading digits, a reserved letter, or the alias of an
// open area; 0 after an unknown alias that the handler did not retry.
long long area_of_text(std::string_view text) {
  // Leading spaces are skipped. Digits are read only while the total is at most 65536, so "
  // 12abc" gives 12 and "999999" stops at 99999.
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  text.remove_prefix(at);
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
    long long number = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && number <= 65536; ++i)
      number = number * 10 + (text[i] - '0');
    return number;
  }
  // Reserved letters are tried before aliases. An unknown name raises BASE 1002 offering retry; a
  // retry looks it up again, and any other answer returns -1, which callers test for.
  for (;;) {
    if (const int letter = engine::reserved_letter_area(text)) return letter;
    if (engine::WorkArea* area = WorkAreas::of_thread().by_alias(text)) return area->number;
    if (rt::raise({15, 1002, "BASE", 0, "", std::string(text), "", rt::can::retry}) != rt::Outcome::retry)
      return -1;
  }
}

// Selects the area again when the scope ends, whatever happened inside.
class AreaRestorer {
 public:
  // Captures the current area at construction and reselects it in the destructor, so early returns
  // and exceptions still restore it; copying is deleted so the restore runs once.
  AreaRestorer() : number_(WorkAreas::of_thread().current_number()) {}
  ~AreaRestorer() { WorkAreas::of_thread().select(number_); }
  AreaRestorer(const AreaRestorer&) = delete;
  AreaRestorer& operator=(const AreaRestorer&) = delete;

 private:
  int number_;
};

// Selects the area of an alias for a field access; false when the alias is unknown.
bool select_alias(std::string_view alias) {
  // An open alias is tried before a reserved letter here, the reverse of area_of_text, and no
  // digits are read.
  for (;;) {
    if (engine::WorkArea* area = WorkAreas::of_thread().by_alias(alias)) {
      WorkAreas::of_thread().select(area->number);
      return true;
    }
    if (const int letter = engine::reserved_letter_area(alias)) {
      WorkAreas::of_thread().select(letter);
      return true;
    }
    if (rt::raise({15, 1002, "BASE", 0, "", std::string(alias), "", rt::can::retry}) != rt::Outcome::retry)
      return false;
  }
}

// Raises BASE 1003 for an unknown field; true means the handler asked for a retry and the caller
// should look again.
bool missing_variable(std::string_view field) {
  return rt::raise({14, 1003, "BASE", 0, "", std::string(field), "", rt::can::retry}) == rt::Outcome::retry;
}

std::size_t field_in_current(std::string_view field) {
  engine::WorkArea* area = WorkAreas::of_thread().current_area();
  return area ? area->table->field_position(field) : 0;
}

}  // namespace

std::string ALIAS() {
  const engine::WorkArea* area = WorkAreas::of_thread().current_area();
  return area ? area->alias : std::string();
}

void DBSELECTAREA(long long area) { WorkAreas::of_thread().select(area_or_first_free(area)); }

void DBSELECTAREA(std::string_view area) {
  const long long number = area_of_text(area);
  if (number < 0) return;
  // highest_area becomes 0 and so the first free area; -1 from an unknown alias leaves the
  // selection unchanged.
  WorkAreas::of_thread().select(area_or_first_free(number == engine::highest_area ? 0 : number));
}

bool DBUSEAREA(bool new_area, std::string_view driver, std::string_view file,
               std::optional<std::string> alias, std::optional<bool> shared, bool read_only,
               std::string_view codepage, long long connection) {
  (void)codepage;    // tables are read in the runtime's own code page, without translation
  (void)connection;  // the table driver takes no connection
  WorkAreas& areas = WorkAreas::of_thread();
  // With no area selected a free one is always chosen; otherwise the current area is reused and
  // its table closed first.
  if (new_area || areas.current_number() == 0) {
    areas.select(areas.first_free());
  } else if (areas.current_area() != nullptr) {
    engine::close_area(areas.current_number());
  }
  // The network-error flag is cleared before the open, so NETERR afterwards reflects only this
  // attempt.
  rt::set_network_error(false);
  const engine::Driver* chosen = engine::driver_or_default(driver);
  if (chosen == nullptr) {
    engine::raise_argument_error(1015, "DBUSEAREA");
    return false;
  }
  if (file.empty()) {
    engine::raise_argument_error(1005, "DBUSEAREA");
    return false;
  }
  // Without an explicit choice the table is shared unless the exclusive setting is on.
  const bool is_shared = shared ? *shared : !rt::setting_on(rt::set_id::exclusive);
  return engine::open_into_area(areas.current_number(), *chosen, file, alias, is_shared, read_only);
}

bool NETERR() { return rt::network_error(); }

bool NETERR(bool flag) {
  // Returns the previous flag so a caller can restore it.
  const bool before = rt::network_error();
  rt::set_network_error(flag);
  return before;
}

void DBCLOSEAREA() {
  WorkAreas& areas = WorkAreas::of_thread();
  if (areas.current_area() != nullptr) engine::close_area(areas.current_number());
}

void DBCLOSEALL() {
  WorkAreas& areas = WorkAreas::of_thread();
  const std::vector<int> numbers = areas.open_numbers();
  // When nothing was open the selection is left alone; otherwise area 1 is selected once all are
  // closed.
  if (numbers.empty()) return;
  for (int number : numbers) engine::close_area(number);
  areas.select(1);
}

void DBCOMMIT() {
  engine::WorkArea* area = WorkAreas::of_thread().current_area();
  if (area == nullptr) return engine::raise_not_in_use("DBCOMMIT");
  area->table->commit();
}

long long current_area() { return WorkAreas::of_thread().current_number(); }

std::vector<AreaSummary> open_areas() {
  std::vector<AreaSummary> summaries;
  for (int number : WorkAreas::of_thread().open_numbers()) {
    engine::WorkArea* area = WorkAreas::of_thread().area(number);
    summaries.push_back({number, area->alias, static_cast<long long>(area->table->recno()), "", 0});
  }
  return summaries;
}

rt::Value alias_field(std::string_view alias, std::string_view field) {
  AreaRestorer restore;
  if (!select_alias(alias)) return rt::Value();
  // A field that is absent or reads as NIL raises the missing-variable error; the lookup repeats
  // while the handler asks for retry, and NIL is returned otherwise.
  do {
    if (const std::size_t position = field_in_current(field)) {
      rt::Value value = WorkAreas::of_thread().current_area()->table->get(position);
      if (!value.is_nil()) return value;
    }
  } while (missing_variable(field));
  return rt::Value();
}

void assign_alias_field(std::string_view alias, std::string_view field, const rt::Value& value) {
  AreaRestorer restore;
  if (!select_alias(alias)) return;
  do {
    if (const std::size_t position = field_in_current(field)) {
      // A refused put is treated like a missing field, raising the error and retrying on request;
      // on every exit the restorer reselects the caller's area.
      if (WorkAreas::of_thread().current_area()->table->put(position, value)) return;
    }
  } while (missing_variable(field));
}

}  // namespace db
