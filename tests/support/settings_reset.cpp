#include "tests/support/settings_reset.h"

#include <map>

#include "runtime/values/settings.h"

namespace rt {

namespace {

// Every setting number lies below this (runtime/values/settings.h).
constexpr int setting_numbers = 2000;

struct Settings {
  std::map<int, Value> values;
  bool century = false;
};

// What SET reads for every setting number it knows.
Settings current_settings() {
  Settings settings;
  for (int setting = 0; setting < setting_numbers; ++setting) {
    Value value = SET(setting);
    if (!value.is_nil()) settings.values.emplace(setting, std::move(value));
  }
  settings.century = SETCENTURY();
  return settings;
}

// Taken before main, before any test has changed a setting.
const Settings start_settings = current_settings();

}  // namespace

void reset_settings() {
  for (const auto& [setting, value] : start_settings.values) SET(setting, value);
  // After the date format, which sets the century from its "y"s.
  set_century(start_settings.century);
}

}  // namespace rt
