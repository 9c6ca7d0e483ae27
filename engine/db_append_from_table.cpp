// __DBAPP: appends the records of another table file to the current work area,
// matching fields by name.
#include "engine/db.h"
#include "engine/errors.h"
#include "engine/transfer_map.h"
#include "engine/work_area_table.h"

namespace db {

namespace {

using engine::WorkAreas;

// The source's work area for the length of one call: closed and released at the end,
// the destination selected again.
class SourceArea {
 public:
  explicit SourceArea(int destination)
      : destination_(destination), number_(WorkAreas::of_thread().first_free()) {
    WorkAreas::of_thread().select(number_);
  }
  ~SourceArea() {
    engine::close_area(number_);
    WorkAreas::of_thread().select(destination_);
  }
  SourceArea(const SourceArea&) = delete;
  SourceArea& operator=(const SourceArea&) = delete;
  int number() const { return number_; }

 private:
  int destination_;
  int number_;
};

struct Transfer {
  dbf1::Table& source;
  dbf1::Table& destination;
  const engine::TransferMap& map;
  bool raw = false;
};

// Appends one destination record for the current source record.
bool copy_record(const Transfer& transfer) {
  // The source's deleted mark is read before anything is appended, and it is carried over by
  // marking the new record deleted only after its fields are written.
  const bool was_deleted = transfer.source.deleted();
  if (!transfer.destination.append(true)) return false;
  bool copied = true;
  if (transfer.raw) {
    // When the structures match and the copy is raw, the source's record bytes are written whole
    // instead of field by field through the map.
    copied = transfer.source.load() && transfer.destination.put_record_bytes(transfer.source.record_bytes());
  } else {
    for (const auto& [from, to] : transfer.map.pairs) {
      const rt::Value value = transfer.source.get(from);
      if (value.is_nil() || !transfer.destination.put(to, value)) {
        copied = false;
        break;
      }
    }
  }
  // A record that was appended but only partly filled stays in the destination, marked deleted,
  // and the false return stops the walk.
  if (!copied) {
    transfer.destination.set_deleted(true);
    return false;
  }
  return !was_deleted || transfer.destination.set_deleted(true);
}

// Positions the source for the scope; false after a raised error.
bool choose_start(dbf1::Table& source, const AppendScope& scope) {
  if (!scope.record.is_nil()) {
    if (!scope.record.is_number()) {
      engine::raise_driver_error(source.driver(), {engine::sub::data_type, 0, "", "__DBAPP", 0});
      return false;
    }
    return source.go_to(scope.record.number().as_int());
  }
  // A NEXT, WHILE or REST scope starts where the source already stands; only a scope without any
  // of them starts from the top.
  if (scope.next || scope.while_condition || scope.rest) return true;
  return source.go_top();
}

bool walk(const Transfer& transfer, const AppendScope& scope) {
  if (!choose_start(transfer.source, scope)) return false;
  // NEXT of zero or less copies nothing and succeeds, unless a RECORD is also given. For NEXT 3,
  // remaining goes 3, 2, 1, 0, so the walk returns after the third record.
  long long remaining = scope.next ? *scope.next : 0;
  if (scope.record.is_nil() && scope.next && remaining < 1) return true;
  while (!transfer.source.eof()) {
    // A false WHILE ends the walk with success. A false FOR skips the copy, but the record still
    // counts toward NEXT.
    if (scope.while_condition && !scope.while_condition()) return true;
    if ((!scope.for_condition || scope.for_condition()) && !copy_record(transfer)) return false;
    if (!scope.record.is_nil()) return true;
    if (scope.next && --remaining == 0) return true;
    if (!transfer.source.skip(1)) return false;
  }
  return true;
}

}  // namespace

bool DBAPP(std::string_view file, const rt::Value& fields, const AppendScope& scope, std::string_view driver,
           long long connection, std::string_view codepage) {
  (void)connection;
  (void)codepage;  // both tables are read in the runtime's own code page
  WorkAreas& areas = WorkAreas::of_thread();
  engine::WorkArea* destination = areas.current_area();
  if (destination == nullptr) {
    engine::raise_not_in_use("APPEND FROM");
    return false;
  }
  const engine::Driver* chosen = engine::driver_or_default(driver);
  if (chosen == nullptr) {
    engine::raise_argument_error(1005, "__DBAPP");
    return false;
  }
  // The network-error flag is cleared before the source is opened, so a sharing violation during
  // that open can set it again.
  rt::set_network_error(false);
  if (file.empty()) {
    engine::raise_argument_error(1005, "__DBAPP");
    return false;
  }
  // The source area is taken only after the argument checks pass. From here on, every return
  // closes that area and selects the destination again.
  SourceArea source_area(destination->number);
  if (!engine::open_into_area(source_area.number(), *chosen, file, std::string(), true, true)) return false;
  dbf1::Table& source = *areas.area(source_area.number())->table;
  const engine::TransferMap map =
      engine::build_transfer_map({source, ""}, {*destination->table, destination->alias}, fields);
  // When no field name matches, nothing is appended.
  if (map.pairs.empty()) return false;
  // Raw byte copying also needs the same driver on both sides and no memo fields in the source.
  const bool raw = map.structures_match && !source.has_memo_fields() && chosen == destination->driver;
  return walk({source, *destination->table, map, raw}, scope);
}

}  // namespace db
