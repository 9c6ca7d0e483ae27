// The native controls behind the picture, the grid and the buttons, and their ports.
#pragma once

#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/core/toolkit.h"

namespace ui::win32 {

// What the ports of every control share: the control's window, destroyed with the port
// (or with the main window, if that goes first), and the focus.
class Win32Control : public virtual core::ControlPort {
 public:
  explicit Win32Control(HWND control) : control_(control) {}
  ~Win32Control() override;
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;

  void set_focus() override { SetFocus(control_); }
  bool has_focus() const override { return control_ != nullptr && GetFocus() == control_; }
  HWND handle() const { return control_; }

 private:
  HWND control_;
};

// A bitmap fitted into its area keeping its proportions, at the top-left corner; the
// rest of the area shows the button face. Takes no focus.
class Win32Picture final : public Win32Control {
 public:
  Win32Picture(HWND window, const ImageDefinition& image);
  ~Win32Picture() override;
  // The drawing shown: the one for the system DPI (see artwork_bitmap()).
  HBITMAP bitmap() const { return bitmap_; }

 private:
  HBITMAP bitmap_;
};

// The report-view list view in owner-data mode: it asks for the cells of the rows it
// paints, so a fill of thousands of rows costs one count instead of one item each.
// Space or Enter on the selected row runs the double-click action, so the list works
// from the keyboard alone; the name column narrows where the list's width cannot hold
// it beside the vertical scroll bar, so no horizontal bar appears for a strip of pixels.
class Win32Grid final : public Win32Control, public core::GridPort {
 public:
  Win32Grid(HWND window, int id, const GridDefinition& grid, const core::GridRows& rows);
  ~Win32Grid() override;

  void rows_reset() override;
  void row_appended() override;
  void row_changed(int index) override;
  void set_repainting(bool on) override;
  bool repainting() const override { return repainting_; }
  int selected() const override;
  void select(int row) override;

  // The list view's notifications, handed on by the main window.
  LRESULT notified(const NMHDR& header);

 private:
  static LRESULT CALLBACK list_procedure(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                         DWORD_PTR grid);
  // A key the list handles itself; false leaves it to the list view.
  bool key_pressed(UINT message, WPARAM key, LPARAM details);
  void fit_name_column();
  void take_in_rows();
  void fill_cell(NMLVDISPINFOW& cell);

  const core::GridRows& rows_;
  Action on_double_click_;
  int image_count_;
  int name_width_;  // as defined, at the system DPI: the widest the name column is made
  int shown_ = 0;   // rows the list view knows about
  bool repainting_ = true;
};

class Win32Button final : public Win32Control, public core::ButtonPort {
 public:
  Win32Button(HWND window, int id, const ButtonDefinition& button);
  void show_caption(const std::string& caption) override;
  void show_enabled(bool enabled) override;
  // A click reported by the button; runs the action while the button is enabled.
  void clicked();

 private:
  Action on_click_;
};

// Registers a window class of the program (the arrow cursor; the button face behind it,
// or no background where its painting covers it all); false when the system refuses.
bool register_class(const wchar_t* name, WNDPROC procedure, bool button_face);

// The system's message font, which every control and box of the toolkit uses.
HFONT message_font();

// A bitmap resource by name: compiled in, else a file of that name in the current
// folder, else nullptr (the picture stays blank). The caller deletes it.
HBITMAP resource_bitmap(const std::string& name);

}  // namespace ui::win32
