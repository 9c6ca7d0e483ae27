// The tool in its real Win32 window under Wine: the operator's double click reaches the
// list view as the system's mouse messages, the buttons are clicked, the boxes are
// answered through their own buttons, and the table and the folders show the result.
#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "app/delvoka.h"
#include "app/main_window.h"
#include "tests/app/tool_fixture.h"
#include "ui/memory_toolkit.h"
#include "ui/ui.h"
#include "ui/win32/win32_access.h"
#include "ui/win32/win32_text.h"
#include "ui/win32_toolkit.h"

namespace {

namespace main_window = delvoka::main_window;

using app_testing::ClientInTable;

HWND grid() { return ui::win32::control_handle(main_window::window, main_window::client_grid); }
HWND button(const char* name) { return ui::win32::control_handle(main_window::window, name); }

int shown_rows() {
  return grid() == nullptr ? -1 : static_cast<int>(SendMessageW(grid(), LVM_GETITEMCOUNT, 0, 0));
}

std::wstring window_text(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

// A double click on row n (1-based) as the system posts it to the list view.
void double_click_row(int row) {
  RECT cell{};
  cell.left = LVIR_BOUNDS;
  SendMessageW(grid(), LVM_GETITEMRECT, row - 1, reinterpret_cast<LPARAM>(&cell));
  const LPARAM at = MAKELPARAM(60, (cell.top + cell.bottom) / 2);
  PostMessageW(grid(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(grid(), WM_LBUTTONUP, 0, at);
  PostMessageW(grid(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(grid(), WM_LBUTTONUP, 0, at);
}

// The open message box of this thread whose text contains `part`, or nullptr.
HWND box_with_text(const std::wstring& part) {
  struct Search {
    std::wstring part;
    HWND found = nullptr;
  } search{part};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND candidate, LPARAM at) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(at);
        wchar_t kind[64] = {};
        GetClassNameW(candidate, kind, 64);
        if (!IsWindowVisible(candidate) || std::wstring(kind) != L"#32770") return TRUE;
        EnumChildWindows(
            candidate,
            [](HWND child, LPARAM at) -> BOOL {
              auto& search = *reinterpret_cast<Search*>(at);
              if (window_text(child).find(search.part) != std::wstring::npos) search.found = GetParent(child);
              return TRUE;
            },
            at);
        return search.found == nullptr;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Presses a button of the box whose text contains `part`; false while there is none.
bool press_in_box(const std::wstring& part, int button_id) {
  HWND box = box_with_text(part);
  if (box == nullptr) return false;
  PostMessageW(GetDlgItem(box, button_id), BM_CLICK, 0, 0);
  return true;
}

// A step: clicks a button once the grid lists `rows` clients (posted: the action runs
// from the loop).
std::function<bool()> click_when_listed(int rows, const char* name) {
  return [rows, name] {
    if (shown_rows() != rows) return false;
    PostMessageW(button(name), BM_CLICK, 0, 0);
    return true;
  };
}

// The operator's hands: steps tried every 50 ms from a timer of the thread, whichever
// loop runs (the window's, a box's); each returns true when it is done. A step only
// posts what it does, so an action it starts runs from the loop and not inside it.
class OperatorSteps {
 public:
  void add(std::function<bool()> step) { steps_.push_back(std::move(step)); }
  void start() {
    current() = this;
    timer_ = SetTimer(nullptr, 0, 50, &OperatorSteps::tick);
  }
  ~OperatorSteps() {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    current() = nullptr;
  }
  bool finished() const { return steps_.empty(); }

 private:
  static OperatorSteps*& current() {
    static OperatorSteps* steps = nullptr;
    return steps;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    OperatorSteps* self = current();
    if (self == nullptr || self->steps_.empty() || self->busy_) return;
    self->busy_ = true;
    if (self->steps_.front()()) self->steps_.pop_front();
    self->busy_ = false;
  }

  std::deque<std::function<bool()>> steps_;
  UINT_PTR timer_ = 0;
  bool busy_ = false;
};

class Win32ToolTest : public app_testing::ToolTest {
 protected:
  OperatorSteps operator_steps;

  void SetUp() override {
    ToolTest::SetUp();
    make_module_folders();
    ui::install_box_responder(nullptr);
  }
  void TearDown() override {
    ui::memory::install({});
    ToolTest::TearDown();
  }
  void run_in_window() {
    ui::win32::install();
    operator_steps.start();
    delvoka::MAIN();
    EXPECT_TRUE(operator_steps.finished());
  }
  static bool close_window() {
    HWND window = ui::win32::window_handle(main_window::window);
    if (!IsWindowEnabled(window)) return false;  // a box is still open
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }
};

TEST_F(Win32ToolTest, ADoubleClickOnARowTogglesTheMarkInTheFileAndOnTheScreen) {
  write_client_table({{1, "Prvi"}, {2, "Đurđa"}});
  int image_after = -1;
  operator_steps.add([] {
    if (shown_rows() != 2) return false;
    double_click_row(2);
    return true;
  });
  operator_steps.add([&] {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 1;
    SendMessageW(grid(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    image_after = item.iImage;
    return close_window();
  });
  run_in_window();
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {2, "Đurđa", true}}));
  EXPECT_EQ(image_after, 1) << "the check shows in the row";
}

TEST_F(Win32ToolTest, ThePurgeAsksRemovesTheMarkedClientsFoldersAndRecordAndTellsWhenDone) {
  write_client_table({{1, "Prvi"}, {2, "Šime", true}, {3, "Treći"}});
  tree.write("DATA/TUMBRELA/KL_002/knjiga.txt", "2");
  tree.write("DATA/FIZO/KL_002/a/b.txt", "2");
  tree.write("DATA/FIZO/KL_003/ostaje.txt", "3");
  std::wstring caption_during_run;
  bool enabled_during_run = true;
  operator_steps.add(click_when_listed(3, main_window::purge_button));
  operator_steps.add([] { return press_in_box(L"Nastaviti s brisanjem?", IDYES); });
  operator_steps.add([&] {
    if (box_with_text(L"Zavr\u0161eno.") == nullptr) return false;
    caption_during_run = window_text(button(main_window::purge_button));
    enabled_during_run = IsWindowEnabled(button(main_window::purge_button)) != 0;
    return press_in_box(L"Zavr\u0161eno.", IDOK);
  });
  operator_steps.add([] { return shown_rows() == 2 && close_window(); });
  run_in_window();
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {3, "Treći"}}));
  EXPECT_FALSE(tree.exists("DATA/TUMBRELA/KL_002"));
  EXPECT_FALSE(tree.exists("DATA/FIZO/KL_002"));
  EXPECT_TRUE(tree.exists("DATA/FIZO/KL_003/ostaje.txt"));
  EXPECT_EQ(caption_during_run, L"\u0160ime") << "the client's name on the button during the run";
  EXPECT_FALSE(enabled_during_run);
  EXPECT_EQ(window_text(button(main_window::purge_button)), L"Bri\u0161i ozna\u010Dene")
      << "and the caption back after it";
}

// The wait box of the record lock: the window behind it takes no input, closing it is
// refused while the run works, and the box closes itself once the lock comes free.
TEST_F(Win32ToolTest, TheLockWaitBoxClosesItselfWhenTheLockComesFreeAndClosingIsRefused) {
  write_client_table({{1, "Prvi"}, {2, "Drugi", true}, {3, "Treći"}});
  testing_support::ChildProcess holder = hold_record_lock(2);
  ASSERT_EQ(holder.read_line(), "locked");
  std::wstring wait_texts[2];  // the text, the button's caption
  bool window_enabled_while_waiting = true, visible_after_refusal = false;
  HWND window = nullptr;
  operator_steps.add(click_when_listed(3, main_window::purge_button));
  operator_steps.add([] { return press_in_box(L"Nastaviti s brisanjem?", IDYES); });
  operator_steps.add([&] {
    window = ui::win32::window_handle(main_window::window);
    HWND wait = FindWindowExW(window, nullptr, L"DelvokaWaitBox", nullptr);
    if (wait == nullptr || !IsWindowVisible(wait)) return false;
    window_enabled_while_waiting =
        IsWindowEnabled(grid()) || IsWindowEnabled(button(main_window::help_button));
    EnumChildWindows(
        wait,
        [](HWND child, LPARAM texts) -> BOOL {
          wchar_t kind[64] = {};
          GetClassNameW(child, kind, 64);
          auto* seen = reinterpret_cast<std::wstring*>(texts);
          seen[_wcsicmp(kind, L"Button") == 0 ? 1 : 0] = window_text(child);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(wait_texts));
    // As Alt+F4 or the close button would, could they reach the window.
    PostMessageW(window, WM_CLOSE, 0, 0);
    return true;
  });
  operator_steps.add([&] {
    if (!press_in_box(L"Brisanje je u tijeku. Pri\u010Dekajte kraj.", IDOK)) return false;
    visible_after_refusal = true;
    holder.send_line("release");
    return true;
  });
  operator_steps.add([&] {
    holder.wait();  // the pack follows the box; the holder must have let go of the table
    visible_after_refusal = visible_after_refusal && IsWindowVisible(window);
    return press_in_box(L"Zavr\u0161eno.", IDOK);
  });
  operator_steps.add([] { return shown_rows() == 2 && close_window(); });
  run_in_window();
  EXPECT_EQ(wait_texts[0], L"\u010Cekam da drugi program otpusti klijenta Drugi.");
  EXPECT_EQ(wait_texts[1], L"Odustani");
  EXPECT_FALSE(window_enabled_while_waiting);
  EXPECT_TRUE(visible_after_refusal) << "closing is refused during the run";
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi"}, {3, "Treći"}}));
}

TEST_F(Win32ToolTest, NoAnswerToTheQuestionChangesNothing) {
  write_client_table({{1, "Prvi", true}});
  tree.write("DATA/TUMBRELA/KL_001/knjiga.txt", "1");
  operator_steps.add(click_when_listed(1, main_window::purge_button));
  operator_steps.add([] { return press_in_box(L"Nastaviti s brisanjem?", IDNO); });
  operator_steps.add(close_window);
  run_in_window();
  EXPECT_EQ(read_client_table(), (std::vector<ClientInTable>{{1, "Prvi", true}}));
  EXPECT_TRUE(tree.exists("DATA/TUMBRELA/KL_001/knjiga.txt"));
}

TEST_F(Win32ToolTest, TheHelpButtonShowsItsLineInAnInformationBox) {
  write_client_table({{1, "Prvi"}});
  std::wstring title;
  operator_steps.add(click_when_listed(1, main_window::help_button));
  operator_steps.add([&] {
    HWND box = box_with_text(L"Dva puta klikni za ozna\u010Davanje klijenta.");
    if (box == nullptr) return false;
    title = window_text(box);
    return press_in_box(L"Dva puta", IDOK);
  });
  operator_steps.add(close_window);
  run_in_window();
  EXPECT_EQ(title, L"Information");
}

}  // namespace
