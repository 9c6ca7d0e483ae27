// The shell's file operation, reduced to the copy the tool asks for.
#include <vector>

#include "runtime/os/os.h"
#include "ui/ui.h"

namespace ui {

namespace {

constexpr long long copy_operation = 2;
constexpr int call_not_implemented = 120;

// One path or an array of paths; nullopt for anything else.
std::optional<std::vector<std::string>> path_list(const rt::Value& value) {
  if (value.is_text()) return std::vector<std::string>{value.text()};
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> paths;
  for (const rt::Value& element : value.array()) {
    if (!element.is_text()) return std::nullopt;
    paths.push_back(element.text());
  }
  return paths;
}

std::string file_name(const std::string& path) {
  const auto cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// As the shell does: a target that is an existing folder receives the file by its name.
std::string copy_target(const std::string& source, const std::string& target) {
  auto entry = os::platform().stat_entry(target);
  if (entry.ok() && (entry->attributes & os::attr_directory) != 0) return target + "\\" + file_name(source);
  return target;
}

}  // namespace

// No dialog is shown, so nothing needs the owner; the copy always behaves as with the
// flags 528 (no questions, missing folders created).
int SHELLFILES(long long /*owner*/, const rt::Value& sources, const rt::Value& targets,
               const rt::Value& operation, const rt::Value& /*flags*/) {
  const long long requested = operation.is_number() ? operation.number().as_int() : 3;
  if (requested != copy_operation) return call_not_implemented;
  auto from = path_list(sources);
  auto to = path_list(targets);
  if (!from || !to || from->empty() || from->size() != to->size()) return os::code::invalid_parameter;
  for (std::size_t i = 0; i < from->size(); ++i) {
    const os::WinCode result = os::platform().copy_file((*from)[i], copy_target((*from)[i], (*to)[i]));
    if (result != os::code::ok) return static_cast<int>(result);
  }
  return 0;
}

}  // namespace ui
