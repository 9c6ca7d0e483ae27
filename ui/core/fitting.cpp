#include "ui/core/fitting.h"

namespace ui::core {

PixelSize fitted_size(PixelSize picture, PixelSize area) {
  if (picture.width <= 0 || picture.height <= 0 || area.width <= 0 || area.height <= 0) return {};
  // Compare the two aspect ratios in whole numbers: width/height of the picture against
  // the area's, so that nothing is rounded before the smaller side is chosen.
  const long long by_width = static_cast<long long>(area.width) * picture.height;
  const long long by_height = static_cast<long long>(area.height) * picture.width;
  if (by_width <= by_height) return {area.width, static_cast<int>(by_width / picture.width)};
  return {static_cast<int>(by_height / picture.height), area.height};
}

}  // namespace ui::core
