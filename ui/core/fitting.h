// Where a picture goes inside its control: fitted keeping its proportions.
#pragma once

namespace ui::core {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The size a picture is drawn at inside `area` (at its top-left corner), keeping its
// proportions, each side rounded toward zero; 0 x 0 when either is empty.
PixelSize fitted_size(PixelSize picture, PixelSize area);

}  // namespace ui::core
