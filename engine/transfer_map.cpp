/*
 * Pairs source and destination fields for an append from another table. An explicit list of names
 * is resolved against both tables; without one, each source field is looked up by its own name in
 * the destination. Listed names are trimmed and upper-cased, and an alias or FIELD prefix before
 * "->" is dropped. The result also records whether both structures are identical position for
 * position.
 */
#include "engine/transfer_map.h"

#include <algorithm>

#include "runtime/text/ascii.h"

namespace engine {

namespace {

std::string trimmed_upper(const std::string& text) { return rt::ascii_upper(rt::trim_blank_space(text)); }

bool is_field_prefix(const std::string& prefix, const std::string& alias) {
  // A prefix counts when it equals the view's alias or one of these spellings; an empty alias
  // never matches.
  static const char* const words[] = {"FIELD", "FIEL", "_FIELD", "_FIEL", "_FIE"};
  if (!alias.empty() && prefix == alias) return true;
  return std::any_of(std::begin(words), std::end(words), [&](const char* word) { return prefix == word; });
}

// The names a field list gives, in order; empty elements skipped.
std::vector<std::string> listed_names(const rt::Value& fields) {
  std::vector<std::string> names;
  if (!fields.is_array()) return names;
  for (const rt::Value& element : fields.array()) {
    const rt::Value* name = &element;
    // An array element names its field by its first element; an empty array, or a non-text or
    // empty name, is skipped.
    if (element.is_array()) name = element.array().empty() ? nullptr : &element.array().front();
    if (name != nullptr && name->is_text() && !name->text().empty()) names.push_back(name->text());
  }
  return names;
}

bool pair_matches(const dbf1::Field& a, const dbf1::Field& b) {
  return rt::ascii_upper(a.type) == rt::ascii_upper(b.type) && a.length == b.length &&
         a.decimals == b.decimals;
}

}  // namespace

std::size_t listed_field_position(const TableView& view, const std::string& listed) {
  std::string name = trimmed_upper(listed);
  const std::size_t arrow = name.find("->");
  if (arrow != std::string::npos && is_field_prefix(trimmed_upper(name.substr(0, arrow)), view.alias))
    name = trimmed_upper(name.substr(arrow + 2));
  // A name over 63 characters gives 0 without a lookup.
  if (name.size() > 63) return 0;
  return view.table.field_position(name);
}

TransferMap build_transfer_map(const TableView& source, const TableView& destination,
                               const rt::Value& fields) {
  TransferMap map;
  const auto& from = source.table.fields();
  const auto& to = destination.table.fields();
  if (from.empty() || to.empty()) return map;
  const std::vector<std::string> names = listed_names(fields);
  if (!names.empty()) {
    for (const std::string& name : names) {
      const std::size_t s = listed_field_position(source, name);
      // The destination is looked up only when the source has the field, and names missing from
      // either table are dropped. The list path does not check for duplicate destinations, so one
      // destination can appear in several pairs.
      const std::size_t d = s ? listed_field_position(destination, name) : 0;
      if (s && d) map.pairs.emplace_back(s, d);
    }
  } else {
    for (std::size_t s = 1; s <= from.size(); ++s) {
      const std::size_t d = destination.table.field_position(from[s - 1].name);
      // Only the first source field that resolves to a destination position keeps it.
      const bool taken =
          std::any_of(map.pairs.begin(), map.pairs.end(), [d](const auto& p) { return p.second == d; });
      if (d && !taken) map.pairs.emplace_back(s, d);
    }
  }
  // For example, two 3-field tables paired (1,1), (2,2), (3,3) match only if each pair has the
  // same type (case ignored), length and decimals. A missing pair or a shifted position makes this
  // false.
  map.structures_match = from.size() == to.size() && map.pairs.size() == from.size() &&
                         std::all_of(map.pairs.begin(), map.pairs.end(), [&](const auto& p) {
                           return p.first == p.second && pair_matches(from[p.first - 1], to[p.second - 1]);
                         });
  return map;
}

}  // namespace engine
