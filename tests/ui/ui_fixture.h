// What the window tests share: the tool's main window defined as the tool defines it,
// a recorder of the toolkit's error records, and the choice of toolkit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/error/error.h"
#include "runtime/values/value.h"
#include "tests/support/temp_dir.h"
#include "ui/boxes.h"

namespace ui_testing {

// The actions a test binds to the main window.
struct MainWindowActions {
  std::function<void()> on_init;
  std::function<void()> on_double_click;
  std::function<void()> on_purge;
  std::function<void()> on_help;
};

// Defines Win1 with img1, Klijenti, Btn1 and Btn2 exactly as the tool does.
void define_main_window(const MainWindowActions& actions = {});

// Adds the twelve clients the screenshots show: Croatian names, some marked.
void add_review_clients();

// Windows-1250 bytes of a UTF-8 literal.
std::string cp(const char* utf8);

// The caption a control shows for the text it was given when it reads "&" as the mark
// of a hot key: "&&" shows one "&", a lone "&" none.
std::string shown_caption(const std::string& given);

// A client row {mark, name, number}.
rt::Value client_row(long long mark, const std::string& name, const std::string& number);

// A temporary folder holding one archive whose name has Croatian letters, and the file
// choice that starts there.
struct ArchiveInFolder {
  ArchiveInFolder();
  testing_support::TempDir folder;
  std::string name;  // the archive's name, UTF-8
  ui::FileChoice choice;
};

// Installs a handler that records every error record and returns; the previous handler
// comes back at the end of the scope.
class ErrorRecorder {
 public:
  ErrorRecorder();
  ~ErrorRecorder();
  ErrorRecorder(const ErrorRecorder&) = delete;
  ErrorRecorder& operator=(const ErrorRecorder&) = delete;
  std::vector<rt::ERROR_> records;

 private:
  rt::ErrorHandler previous_;
};

}  // namespace ui_testing
