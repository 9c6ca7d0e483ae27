// The Win32 window itself under Wine, beyond what the window contract holds every
// toolkit to (window_contract_test.cpp): its frame, the controls' styles, the list
// view's columns and pictures, the artwork on the screen, the keyboard on a button, the
// message boxes and the wait box.
#include <windows.h>
// After <windows.h>, which they need.
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/support/seams.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wide.h"
#include "tests/support/win32_access.h"
#include "tests/ui/ui_fixture.h"
#include "tests/ui/win32_capture.h"
#include "ui/core/registry.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"
#include "ui/win32_toolkit.h"

namespace {

using ui::win32::window_text;
using ui_testing::client_row;
using ui_testing::cp;

// Looks a control of the main window up by the name the program gave it.
HWND control(const char* name) { return ui::win32::control_handle("Win1", name); }
HWND grid() { return control("Klijenti"); }

class Win32WindowTest : public ::testing::Test {
 protected:
  // Each test gets the Win32 toolkit and a freshly defined main window, still hidden.
  void SetUp() override {
    ui::win32::install();
    ui_testing::define_main_window();
    window = ui::win32::window_handle("Win1");
  }
  // Puts the memory toolkit back after each test; the next SetUp installs Win32 again.
  void TearDown() override { ui::memory::install({}); }

  // Shows the window and brings it to the front, then runs the pending messages so that activation
  // and painting are done before the test looks.
  void show() {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    ui::PROCESSMESSAGES();
  }
  // Adds a row through the program's own "additem" method, as the program does, not through the
  // list view.
  void add(long long mark, const std::string& name, const std::string& number) {
    ui::DOMETHOD("Win1", "Klijenti", "additem", client_row(mark, name, number));
  }

  HWND window = nullptr;
};

// These sizes hold only at 96 DPI, which this test run keeps.
TEST_F(Win32WindowTest, AFixedBorderWindowOf400By480WithTitleAndIcons) {
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, 400);
  EXPECT_EQ(outer.bottom - outer.top, 480);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the operator cannot resize it";
  EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(window_text(window), L"Brisanje klijenata v1.1");
  // A class brush given as a system colour is stored as the colour index plus one.
  EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  for (WPARAM kind : {ICON_BIG, ICON_SMALL}) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, kind, 0));
    EXPECT_NE(icon, nullptr) << kind;
    // Must differ from the stock application icon.
    EXPECT_NE(icon, LoadIconW(nullptr, IDI_APPLICATION)) << kind << ": the program's own icon";
  }
  EXPECT_FALSE(IsWindowVisible(window)) << "hidden until Activate";
}

// Where the controls sit, their tab order and captions: the window contract.
TEST_F(Win32WindowTest, ThePictureTakesNoFocusAndNoButtonIsDefault) {
  EXPECT_FALSE(GetWindowLongPtrW(control("img1"), GWL_STYLE) & WS_TABSTOP);
  for (const char* name : {"Btn1", "Btn2"}) {
    EXPECT_EQ(GetWindowLongPtrW(control(name), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << name;
  }
}

// Throws away the fixture's window and defines one whose help action counts its calls.
TEST_F(Win32WindowTest, SpaceOnAFocusedButtonClicksIt) {
  int helps = 0;
  ui::memory::install({});
  ui::win32::install();
  ui_testing::define_main_window({.on_help = [&] { ++helps; }});
  show();
  HWND help = control("Btn2");
  SetFocus(help);
  // Posted, not sent, so that the key goes through the window's message loop and its dialog
  // handling as a real key does.
  PostMessageW(help, WM_KEYDOWN, VK_SPACE, 0);
  // The key-up carries a repeat count of 1 with its previous-state and transition bits set, as the
  // keyboard delivers it.
  PostMessageW(help, WM_KEYUP, VK_SPACE, 0xC0000001);
  ui::PROCESSMESSAGES();
  EXPECT_EQ(helps, 1);
}

TEST_F(Win32WindowTest, GridIsAnOwnerDataReportWithThreeColumnsAndWholeRowSingleSelection) {
  const LONG_PTR style = GetWindowLongPtrW(grid(), GWL_STYLE);
  // The view type is a field of several bits, so it is masked and compared, not tested bit by bit.
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
  for (LONG_PTR bit : {LVS_OWNERDATA, LVS_SINGLESEL, LVS_SHOWSELALWAYS, LVS_NOSORTHEADER}) {
    EXPECT_TRUE(style & bit) << bit;
  }
  EXPECT_FALSE(style & LVS_EDITLABELS);
  EXPECT_TRUE(GetWindowLongPtrW(grid(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << "a sunken edge";
  const auto extended = SendMessageW(grid(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  for (LRESULT bit : {LVS_EX_FULLROWSELECT, LVS_EX_GRIDLINES, LVS_EX_HEADERDRAGDROP}) {
    EXPECT_TRUE(extended & bit) << bit;
  }
  EXPECT_FALSE(extended & LVS_EX_CHECKBOXES);
  const wchar_t* headers[] = {L"Brisati", L"Klijent", L"Broj"};
  const int widths[] = {50, 260, 40};
  for (int column = 0; column < 3; ++column) {
    wchar_t text[64] = {};
    LVCOLUMNW asked{};
    asked.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    asked.pszText = text;
    asked.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(grid(), LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&asked)));
    EXPECT_STREQ(text, headers[column]);
    // Exact widths, with no row added yet and so no vertical scroll bar taking room.
    EXPECT_EQ(asked.cx, widths[column]);
    EXPECT_EQ(asked.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
  }
}

int column_width(int column) { return static_cast<int>(SendMessageW(grid(), LVM_GETCOLUMNWIDTH, column, 0)); }

// With enough rows for the vertical scroll bar, the name column gives up the bar's
// width: the three columns fit the list and no horizontal bar appears. Without the bar
// the column is as defined.
TEST_F(Win32WindowTest, TheColumnsFitBesideTheVerticalScrollBar) {
  show();
  // Sixty rows are more than the list shows at once, so the vertical bar must appear.
  for (int i = 1; i <= 60; ++i) add(0, "Klijent " + std::to_string(i), std::to_string(i));
  ui::PROCESSMESSAGES();
  RECT client{};
  GetClientRect(grid(), &client);
  ASSERT_TRUE(GetWindowLongPtrW(grid(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongPtrW(grid(), GWL_STYLE) & WS_HSCROLL);
  EXPECT_LE(column_width(0) + column_width(1) + column_width(2), client.right);
  // Only the name column gives up room; the other two keep their defined widths.
  EXPECT_LT(column_width(1), 260);

  // With one row left the bar goes, and the name column must get its width back.
  ui::DOMETHOD("Win1", "Klijenti", "deleteallitems");
  add(0, "Prvi", "1");
  ui::PROCESSMESSAGES();
  EXPECT_FALSE(GetWindowLongPtrW(grid(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongPtrW(grid(), GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(column_width(1), 260);
}

// The marks' pictures, the texts' letters, the captions, the rows taken in at once and
// the fill of a large grid: the window contract.
TEST_F(Win32WindowTest, TheListHoldsTheGridsTwoPictures) {
  const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(grid(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  // One image for each mark.
  EXPECT_EQ(ImageList_GetImageCount(images), 2);
}

// Pixels of about the check mark's green in a part of a picture.
int green_pixels(const ui_testing::Picture& picture, RECT part) {
  int count = 0;
  for (int y = part.top; y < part.bottom; ++y) {
    for (int x = part.left; x < part.right; ++x) {
      const std::uint32_t pixel = picture.at(x, y);
      const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
      if (red < 90 && green > 170 && blue < 90) ++count;
    }
  }
  return count;
}

TEST_F(Win32WindowTest, TheScreenShowsTheBannerAndTheMarks) {
  ui_testing::add_review_clients();
  show();
  // Paints everything now, since capture_window copies what is on the screen.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const ui_testing::Picture banner = ui_testing::capture_window(control("img1"));
  ASSERT_EQ(banner.width, 407);
  ASSERT_EQ(banner.height, 54);
  const std::uint32_t face = GetSysColor(COLOR_BTNFACE);
  const std::uint32_t face_rgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  RECT client;
  GetClientRect(window, &client);  // the banner is wider than the client area by design
  // Checks the bottom row every 50 pixels, only up to the client width, because the banner is
  // wider than the client area.
  for (int x = 0; x < client.right; x += 50) EXPECT_EQ(banner.at(x, 53), face_rgb) << "the last line, " << x;
  const std::uint32_t line = banner.at(100, 51);
  // Red more than twice the green marks the dark red line two rows above the foot.
  EXPECT_GT((line >> 16) & 0xFF, 2 * ((line >> 8) & 0xFF)) << "the banner's dark red line";
  const ui_testing::Picture rows = ui_testing::capture_window(grid());
  // The first column is 50 wide, so x 2 to 48 stays inside the marks column; the top 20 pixels are
  // skipped.
  EXPECT_GT(green_pixels(rows, {2, 20, 48, rows.height - 2}), 40) << "marked rows show the check";
  EXPECT_EQ(green_pixels(rows, {60, 20, rows.width - 20, rows.height - 2}), 0) << "no check elsewhere";
}

// Answers the next box of this thread from the box's own message loop.
class BoxAnswerer {
 public:
  // A 50 ms thread timer with no window fires from whichever message loop the thread is running,
  // including the modal loop of a box that has just opened.
  explicit BoxAnswerer(std::function<void(HWND)> answer) {
    current() = this;
    answer_ = std::move(answer);
    timer_ = SetTimer(nullptr, 0, 50, &BoxAnswerer::tick);
  }
  // Stops the timer and clears current() so that a later tick, if one still comes, finds no
  // answerer.
  ~BoxAnswerer() {
    KillTimer(nullptr, timer_);
    current() = nullptr;
  }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

 private:
  // Only one answerer can be current: a second one made while the first lives replaces it.
  static BoxAnswerer*& current() {
    static BoxAnswerer* answerer = nullptr;
    return answerer;
  }
  // Stops the enumeration at the first visible message box or wait box.
  static BOOL CALLBACK find_box(HWND candidate, LPARAM found) {
    wchar_t kind[64] = {};
    GetClassNameW(candidate, kind, 64);
    if (IsWindowVisible(candidate) &&
        (std::wstring(kind) == L"#32770" || std::wstring(kind) == L"DelvokaWaitBox")) {
      *reinterpret_cast<HWND*>(found) = candidate;
      return FALSE;
    }
    return TRUE;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    BoxAnswerer* self = current();
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), find_box, reinterpret_cast<LPARAM>(&box));
    // A wait box opens inside the main window.
    if (HWND inside = FindWindowExW(ui::win32::window_handle("Win1"), nullptr, L"DelvokaWaitBox", nullptr);
        box == nullptr && inside != nullptr && IsWindowVisible(inside))
      box = inside;
    if (self == nullptr || box == nullptr || !self->answer_) return;
    // The answer is taken out before it runs, so it runs once even if it pumps messages and the
    // timer fires again inside it.
    auto answer = std::move(self->answer_);
    self->answer_ = nullptr;
    answer(box);
  }

  std::function<void(HWND)> answer_;
  UINT_PTR timer_ = 0;
};

struct BoxSeen {
  std::wstring title, text;
  HICON icon = nullptr;
  bool owner_enabled = true;
  // True when any of the three controls is enabled.
  bool controls_enabled = true;  // any control of the owner
  // From GA_PARENT: the main window for a child box, the desktop for a top-level one.
  HWND parent = nullptr;
  std::vector<int> buttons;
  int default_button = 0;
};

// Reads one child of a box. The icon comes from the static with the SS_ICON style; the text from
// the last non-empty static; and only visible buttons count, in enumeration order.
BOOL CALLBACK note_child(HWND child, LPARAM seen_at) {
  auto& seen = *reinterpret_cast<BoxSeen*>(seen_at);
  wchar_t kind[64] = {};
  GetClassNameW(child, kind, 64);
  const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
  if (_wcsicmp(kind, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
    seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  } else if (_wcsicmp(kind, L"Static") == 0 && !window_text(child).empty()) {
    seen.text = window_text(child);
  } else if (_wcsicmp(kind, L"Button") == 0 && IsWindowVisible(child)) {
    seen.buttons.push_back(GetDlgCtrlID(child));
    // A default push button is a button type of its own, so the masked type is compared.
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) seen.default_button = GetDlgCtrlID(child);
  }
  return TRUE;
}

// Must run while the box is open: the owner's enabled state is read at that moment.
BoxSeen look_at(HWND box, HWND owner) {
  BoxSeen seen;
  seen.title = window_text(box);
  seen.owner_enabled = IsWindowEnabled(owner) != 0;
  seen.controls_enabled =
      IsWindowEnabled(grid()) || IsWindowEnabled(control("Btn1")) || IsWindowEnabled(control("Btn2"));
  seen.parent = GetAncestor(box, GA_PARENT);
  EnumChildWindows(box, note_child, reinterpret_cast<LPARAM>(&seen));
  return seen;
}

TEST_F(Win32WindowTest, MessageBoxesShowTitleTextAndIconAndHoldTheWindowOff) {
  const struct {
    const char* what;
    std::function<void()> call;
    const wchar_t* title;
    LPCWSTR icon;
  } kinds[] = {
      {"info", [] { ui::MSGINFO(rt::Value(cp("Dva puta klikni za označavanje klijenta."))); }, L"Information",
       IDI_INFORMATION},
      {"stop", [] { ui::MSGSTOP(rt::Value(std::string("Program Already Running"))); }, L"Stop", IDI_HAND},
      {"exclamation", [] { ui::MSGEXCLAMATION(rt::Value(std::string("a\r\nb"))); }, L"Alert",
       IDI_EXCLAMATION},
      {"plain", [] { ui::MSGBOX(rt::Value(std::string("Gotovo."))); }, L"", nullptr},
  };
  show();
  // kind.call() returns only after the box is closed by the posted IDOK. The answerer's scope ends
  // before the next kind, so each kind gets a timer of its own.
  for (const auto& kind : kinds) {
    BoxSeen seen;
    {
      BoxAnswerer answerer([&](HWND box) {
        seen = look_at(box, window);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      });
      kind.call();
    }
    EXPECT_EQ(seen.title, kind.title) << kind.what;
    EXPECT_FALSE(seen.text.empty()) << kind.what;
    // The system icons are shared handles, so the same icon compares equal. A plain box has no
    // icon at all.
    EXPECT_EQ(seen.icon, kind.icon == nullptr ? nullptr : LoadIconW(nullptr, kind.icon)) << kind.what;
    EXPECT_FALSE(seen.owner_enabled) << kind.what << ": the window behind takes no input";
    EXPECT_EQ(seen.buttons, std::vector<int>{IDOK}) << kind.what;
    EXPECT_TRUE(IsWindowEnabled(window)) << kind.what << ": and takes it again";
  }
}

TEST_F(Win32WindowTest, TheQuestionHasYesAndNoYesTheDefaultAndCroatianLetters) {
  show();
  for (const bool yes : {true, false}) {
    BoxSeen seen;
    // Starts as the wrong answer, so a question that never returns the box's answer fails.
    bool answer = !yes;
    {
      BoxAnswerer answerer([&](HWND box) {
        seen = look_at(box, window);
        PostMessageW(box, WM_COMMAND, yes ? IDYES : IDNO, 0);
      });
      answer = ui::MSGYESNO(rt::Value(cp("Obrisati označene klijente? Đ Ž Č Ć Š")));
    }
    EXPECT_EQ(answer, yes);
    EXPECT_EQ(seen.title, L"");
    // The text is checked as UTF-16, with the Croatian letters as code points.
    EXPECT_EQ(seen.text, L"Obrisati ozna\u010Dene klijente? \u0110 \u017D \u010C \u0106 \u0160");
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_QUESTION));
    EXPECT_EQ(seen.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(seen.default_button, IDYES);
  }
}

// A path as Windows compares them: "\" for every separator, letters folded.
std::wstring folded_path(std::wstring path) {
  // Works one character at a time, so only letter case and separators are folded.
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : static_cast<wchar_t>(towlower(c));
  return path;
}

// The system's own file dialog: its title, the filter under its name, started in the
// folder asked for; the file typed in and opened comes back as system text, a cancel as
// nothing; and the program's current folder, which its tables are opened under, stays.
TEST_F(Win32WindowTest, TheFileDialogStartsInTheFolderAndGivesTheChosenFileOrNothing) {
  const ui_testing::ArchiveInFolder archive;
  const testing_support::TempDir& folder = archive.folder;
  const std::string& name = archive.name;
  const ui::FileChoice& choice = archive.choice;
  wchar_t current_before[MAX_PATH] = {}, current_after[MAX_PATH] = {};
  // Kept to prove that the dialog does not leave the program's current folder changed.
  GetCurrentDirectoryW(MAX_PATH, current_before);
  show();
  std::wstring title, filter, shown_folder;
  std::optional<std::string> chosen;
  {
    BoxAnswerer answerer([&](HWND dialog) {
      title = window_text(dialog);
      // The file-type combo box, read at its current selection.
      HWND types = GetDlgItem(dialog, cmb1);
      wchar_t text[MAX_PATH] = {};
      SendMessageW(types, CB_GETLBTEXT, SendMessageW(types, CB_GETCURSEL, 0, 0),
                   reinterpret_cast<LPARAM>(text));
      filter = text;
      SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
      shown_folder = text;
      // The whole path: a dialog in another folder still opens the file, and says so above.
      std::wstring typed = testing_support::wide(folder / name);
      std::replace(typed.begin(), typed.end(), L'/', L'\\');
      // Types the path into the file name box and then confirms, as the operator would.
      SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(typed.c_str()));
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    chosen = ui::choose_file(choice);
  }
  GetCurrentDirectoryW(MAX_PATH, current_after);
  ASSERT_TRUE(chosen.has_value());
  // Compared folded, since the dialog may give back other separators or letter case.
  EXPECT_EQ(folded_path(testing_support::wide(*chosen)), folded_path(testing_support::wide(folder / name)));
  EXPECT_EQ(title, L"Vrati klijenta iz arhive (\u0110ur\u0111a)");
  EXPECT_EQ(filter, L"Arhive klijenata (KL_*.zip)");
  EXPECT_EQ(folded_path(shown_folder), folded_path(testing_support::wide(folder.path())));
  EXPECT_EQ(std::wstring(current_after), std::wstring(current_before));
  {
    // A cancel must give back no file at all, not an empty one.
    BoxAnswerer answerer([](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(ui::choose_file(choice), std::nullopt);
  }
}

TEST_F(Win32WindowTest, TheWaitBoxClosesItselfWhenThePollSaysDoneOrWhenTheOperatorGivesUp) {
  show();
  SetFocus(grid());
  int polls = 0;
  BoxSeen seen;
  {
    // Only looks at the box: closing it is left to the poll, which says done on its tenth call.
    BoxAnswerer answerer([&](HWND box) { seen = look_at(box, window); });
    EXPECT_TRUE(ui::wait_box(cp("Čekam da se otključa zapis klijenta Žuti."), "Odustani",
                             [&] { return ++polls == 10; }));
  }
  EXPECT_EQ(polls, 10);
  EXPECT_EQ(seen.text, L"\u010Cekam da se otklju\u010Da zapis klijenta \u017Duti.");
  // Inside the window, so that it comes and goes at once: a window of its own is shown
  // and hidden through the desktop's window manager (Wine without one waits 2 s).
  EXPECT_EQ(seen.parent, window);
  // Read while the box was open: all three controls were off.
  EXPECT_FALSE(seen.controls_enabled) << "the window behind takes no input";
  // And all of them are on again once the box is gone.
  EXPECT_TRUE(IsWindowEnabled(grid()) && IsWindowEnabled(control("Btn1")) &&
              IsWindowEnabled(control("Btn2")));
  EXPECT_EQ(GetFocus(), grid()) << "the focus comes back";
  ASSERT_EQ(seen.buttons.size(), 1u);
  EXPECT_TRUE(IsWindowEnabled(window));
  int polls_after_giving_up = 0;
  {
    // BM_CLICK is sent, so the box handles the click before the flag is set; any poll after that
    // is reported as a failure.
    BoxAnswerer answerer([&](HWND box) {
      EXPECT_EQ(window_text(GetDlgItem(box, seen.buttons[0])), L"Odustani");
      SendMessageW(GetDlgItem(box, seen.buttons[0]), BM_CLICK, 0, 0);
      polls_after_giving_up = -1;
    });
    // Giving up makes wait_box return false.
    EXPECT_FALSE(ui::wait_box("Waiting.", "Odustani", [&] {
      if (polls_after_giving_up < 0) ADD_FAILURE() << "polled after the button";
      return false;
    }));
  }
  EXPECT_TRUE(IsWindowEnabled(window));
}

// As the fatal error report ends the program from inside a double click: the windows
// are released (the list view goes while it is still handling the click) and the
// process ends, which a test observes as an exception. It must come out of "Activate"
// and nowhere else.
TEST(Win32Actions, AProcessEndInsideADoubleClickComesOutOfActivate) {
  // Under the seam platform EXITPROCESS throws ProcessEnded instead of ending the test process.
  testing_support::SeamPlatform seams;
  os::ScopedPlatform in_force(seams);
  ui::win32::install();
  bool after_the_end = false;
  // The mouse messages are posted from the init code, so they are handled only once Activate runs
  // the window's message loop.
  ui_testing::define_main_window({.on_init =
                                      [] {
                                        ui::DOMETHOD("Win1", "Klijenti", "additem",
                                                     client_row(0, "Prvi", "1"));
                                        HWND rows = control("Klijenti");
                                        // Within the first row, which this test adds just above.
                                        const LPARAM at = MAKELPARAM(60, 30);
                                        PostMessageW(rows, WM_LBUTTONDOWN, MK_LBUTTON, at);
                                        PostMessageW(rows, WM_LBUTTONUP, 0, at);
                                        PostMessageW(rows, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
                                        PostMessageW(rows, WM_LBUTTONUP, 0, at);
                                      },
                                  .on_double_click =
                                      [&] {
                                        ui::core::release_all_windows();
                                        ui::EXITPROCESS();
                                        // Stays false only if EXITPROCESS leaves the handler
                                        // before this line.
                                        after_the_end = true;
                                      }});
  HWND window = ui::win32::window_handle("Win1");
  // The exception must get through the list view's click handling and out of Activate.
  EXPECT_THROW(ui::DOMETHOD("Win1", "Activate"), testing_support::ProcessEnded);
  EXPECT_FALSE(after_the_end);
  EXPECT_EQ(ui::win32::window_handle("Win1"), nullptr) << "released";
  EXPECT_FALSE(IsWindow(window)) << "and its window gone";
  // No fixture here, so the memory toolkit is put back by hand.
  ui::memory::install({});
}

}  // namespace
