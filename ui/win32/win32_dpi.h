// The window at the system's DPI. The tool defines its window in pixels at 96 DPI
// (100 %); the programs declare themselves aware of the system DPI (their manifest),
// so Windows no longer stretches the window's bitmap, blurring its text, and every
// figure of the window is scaled here instead, once, through scaled().
#pragma once

#include <windows.h>

#include <string>

namespace ui::win32 {

// The DPI the window scales to, 96 at 100 %: the screen's, read once. A program aware of
// the system DPI keeps the one it started with for its whole life, as Windows does.
int system_dpi();

// A figure given in pixels at 96 DPI, at `dpi`: rounded to the nearest pixel, a half
// away from zero, so that a figure and its negative scale alike.
int scaled(int pixels, int dpi);
inline int scaled(int pixels) { return scaled(pixels, system_dpi()); }

// A bitmap of the artwork by name, drawn for `dpi`: above 100 % the double-size drawing
// ("<name>_2x") where the program has one, else the drawing itself; nullptr when there
// is neither. The caller deletes it. Either is scaled to the exact size where it is
// shown.
HBITMAP artwork_bitmap(const std::string& name, int dpi);

// A new bitmap of `source`'s picture at exactly width x height, through the halftone
// filter (which averages the pixels it folds together instead of dropping some); nullptr
// when the system refuses. The caller deletes both.
HBITMAP resized_bitmap(HBITMAP source, int width, int height);

// Draws `bitmap` into `area` of `target` at its full size, through the halftone filter.
void draw_resized(HDC target, RECT area, HBITMAP bitmap);

}  // namespace ui::win32
