#include "app/console.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "app/activity_log.h"
#include "app/archive_folder.h"
#include "app/archive_list.h"
#include "app/main_window.h"
#include "app/mark_toggle.h"
#include "app/other_programs.h"
#include "app/purge.h"
#include "app/purge_plan.h"
#include "app/restore.h"
#include "app/restore_texts.h"
#include "app/texts.h"
#include "runtime/error/errorsys.h"
#include "runtime/os/os.h"
#include "runtime/os/terminal.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace delvoka::console {

namespace {

bool parse_count(const std::string& text, long long& count) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
    return false;
  count = std::stoll(text);
  return true;
}

// --archive-dir DIR or --no-archive at arguments[i], taking the value too; false for any
// other argument.
bool take_archive_option(const std::vector<std::string>& arguments, std::size_t& i, Request& request) {
  if (arguments[i] == "--no-archive") {
    request.no_archive = true;
    return true;
  }
  if (arguments[i] != "--archive-dir" || i + 1 >= arguments.size() || arguments[i + 1].empty()) return false;
  request.archive_dir = arguments[++i];
  return true;
}

}  // namespace

std::optional<Request> parse_arguments(const std::vector<std::string>& arguments) {
  Request request;
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h" || argument == "/?") {
      request.help = true;
      return request;
    }
    if (argument == "--version") request.version = true;
  }
  if (request.version) return request;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    long long number = 0;
    if (argument == "--list") {
      request.list = true;
    } else if (argument == "--purge") {
      request.purge = true;
    } else if (argument == "--yes") {
      request.confirmed = true;
    } else if (argument == "--dry-run") {
      request.dry_run = true;
    } else if (argument == "--restore" && has_value && !request.restore) {
      request.restore = arguments[++i];
    } else if (argument == "--archives") {
      request.archives = true;
    } else if (argument == "--toggle" && has_value && parse_count(arguments[i + 1], number)) {
      request.toggles.push_back(number);
      ++i;
    } else if (take_archive_option(arguments, i, request)) {
      continue;  // settings for the run keep the session interactive, as --wait does
    } else if (argument == "--wait" && has_value && parse_count(arguments[i + 1], number) &&
               number <= 86400) {
      request.wait_seconds = static_cast<int>(number);
      ++i;
      continue;  // a wait limit alone keeps the session interactive
    } else {
      return std::nullopt;
    }
    request.interactive = false;
  }
  if (request.restore && request.purge) return std::nullopt;
  if ((request.confirmed && !request.purge && !request.restore) || (request.dry_run && !request.purge))
    return std::nullopt;
  if (request.confirmed && request.dry_run) return std::nullopt;
  if (request.archive_dir && request.no_archive) return std::nullopt;
  return request;
}

// Boxes on the terminal. The purge's confirmation is always printed; with --yes it is
// answered yes without reading. Unattended, an OK box is printed and not waited on.
class Session::Boxes final : public ui::BoxResponder {
 public:
  Boxes(const Request& request, std::istream& in, std::ostream& out)
      : request_(request), terminal_(in, out), out_(out) {
    terminal_.give_up_after_ms = request.wait_seconds * 1000;
  }

  ui::BoxAnswer show(const ui::BoxRequest& box) override {
    const bool confirmation = box.kind == ui::BoxKind::yes_no &&
                              box.text.starts_with(texts().confirm_purge_head) &&
                              box.text.ends_with(texts().confirm_purge_question);
    if (confirmation && request_.confirmed) {
      out_ << rt::cp1250_to_terminal(box.text) << "\n--yes: da\n";
      return ui::BoxAnswer::yes;
    }
    if (!request_.interactive && box.kind != ui::BoxKind::yes_no) {
      if (!box.title.empty()) out_ << "[" << rt::cp1250_to_terminal(box.title) << "]\n";
      out_ << rt::cp1250_to_terminal(box.text) << "\n";
      return ui::BoxAnswer::ok;
    }
    return terminal_.show(box);
  }
  bool wait(const ui::BoxRequest& box, const std::function<bool()>& poll) override {
    return terminal_.wait(box, poll);
  }

 private:
  const Request& request_;
  ui::memory::TerminalBoxes terminal_;
  std::ostream& out_;
};

Session::Session(Request request, std::istream& in, std::ostream& out)
    : request_(std::move(request)), in_(in), out_(out), boxes_(std::make_unique<Boxes>(request_, in, out)) {}

Session::~Session() {
  ui::set_exit_status(std::move(previous_status_));
  delvoka::override_archive_settings({});
}

void Session::install() {
  ui::memory::Options options;
  options.event_loop = [this](ui::memory::Operator& operator_) { run(operator_); };
  options.boxes = boxes_.get();
  ui::memory::install(std::move(options));
  previous_status_ = ui::set_exit_status([this] { return exit_status(); });
  delvoka::override_archive_settings({request_.archive_dir, request_.no_archive});
}

void Session::watch_fatal_report() {
  rt::FatalReport report = rt::set_fatal_report(nullptr);
  rt::set_fatal_report([this, report](rt::ERROR_& error) {
    fatal_ = true;
    if (report) report(error);
  });
}

int Session::exit_status() const {
  if (fatal_) return 3;
  if (!list_shown_) return 1;
  if (marks_left_ || restore_refused_ || (in_purge_ && delvoka::marked_clients_left())) return 2;
  if (toggle_given_up_) return 4;
  return no_such_row_ ? 5 : 0;
}

void Session::print_clients() {
  const long long rows = main_window::row_count();
  out_ << "  red  oznaka    broj  klijent\n";
  for (long long n = 1; n <= rows; ++n) {
    const main_window::GridRow row = main_window::row(n);
    char head[48];
    std::snprintf(head, sizeof head, "%5lld  %s  %6s  ", n, row.mark == 1 ? "[ da ]" : "[    ]",
                  rt::cp1250_to_terminal(row.number).c_str());
    // A name is one cell of one line: its control bytes are shown, never obeyed, so a
    // name holding line ends or escape sequences cannot make rows of its own.
    out_ << head << rt::cp1250_to_terminal(rt::caret_notation(row.name, rt::Controls::all)) << "\n";
  }
  out_ << "  klijenata: " << rows << "\n";
}

// Ctrl+C during the run stops it between two clients, never in the middle of one (a
// client's folders and its record go together, or the client stays marked), and ends
// a wait for a client's record at once, the client kept. The run writes its closing
// lines; then the tool ends, with the status the session has earned.
void Session::purge(ui::memory::Operator& operator_) {
  os::HeldInterrupt held;
  in_purge_ = true;
  operator_.click(main_window::purge_button);
  in_purge_ = false;
  marks_left_ = delvoka::marked_clients_left();
  if (!os::HeldInterrupt::interrupted()) return;
  out_ << "prekinuto (Ctrl+C): brisanje je stalo između dva klijenta\n" << std::flush;
  os::end_process(exit_status());
}

// The plan a purge would follow, and nothing else: no log line, no box, no change. A
// purge that would be refused here would leave every marked client.
void Session::dry_run() {
  std::string refusal = delvoka::purge_refusal();
  // Where the archives would go, from the settings alone: the dry run makes no folder.
  const delvoka::ArchivePreparation archive = delvoka::prepare_archive_folder(false);
  if (refusal.empty()) refusal = archive.refusal;
  delvoka::PurgePlan plan = delvoka::make_purge_plan();
  plan.archive_folder = archive.folder;
  out_ << "plan brisanja (ništa se ne mijenja): broj, klijent, mapa, datoteka, bajtova, zapreka\n";
  // A name is one field of one line: its control bytes are shown, never obeyed.
  std::vector<std::string> lines = delvoka::plan_lines(plan);
  const std::string summary = delvoka::plan_summary(plan);
  for (std::size_t from = 0; from <= summary.size();) {
    const std::size_t end = std::min(summary.find("\r\n", from), summary.size());
    lines.push_back(summary.substr(from, end - from));
    from = end + 2;
  }
  for (const std::string& line : lines)
    out_ << rt::cp1250_to_terminal(rt::caret_notation(line, rt::Controls::all)) << "\n";
  if (!refusal.empty()) out_ << rt::cp1250_to_terminal(refusal) << "\n";
  marks_left_ = !refusal.empty() || !plan.all_can_go();
}

// A toggle that changed nothing (the wait for the record given up, or the record no
// longer that client's) has said so on the terminal.
void Session::toggle(ui::memory::Operator& operator_, long long row) {
  operator_.double_click(main_window::client_grid, static_cast<int>(row));
  const delvoka::ToggleOutcome outcome = delvoka::last_toggle();
  if (outcome == delvoka::ToggleOutcome::given_up || outcome == delvoka::ToggleOutcome::client_gone)
    toggle_given_up_ = true;
}

void Session::run(ui::memory::Operator& operator_) {
  list_shown_ = true;
  if (request_.interactive) {
    interactive(operator_);
    return;
  }
  for (long long row : request_.toggles) {
    if (row < 1 || row > main_window::row_count()) {
      out_ << "nema retka " << row << "\n";
      no_such_row_ = true;
      continue;
    }
    toggle(operator_, row);
  }
  if (request_.list) print_clients();
  if (request_.archives) list_archives();
  if (request_.restore) restore(*request_.restore);
  if (request_.purge && request_.dry_run) {
    dry_run();
  } else if (request_.purge) {
    purge(operator_);
    if (request_.list) print_clients();
  }
}

// Every check comes before the question; a refusal is printed (and logged) without one.
void Session::restore(const std::string& archive) {
  delvoka::ClientRestore restore(archive);
  if (restore.ready()) {
    const std::string question = restore.question();
    bool yes = request_.confirmed;
    if (yes) out_ << rt::cp1250_to_terminal(question) << "\n--yes: da\n";
    else yes = ui::MSGYESNO(rt::Value(question), {.default_no = true});
    if (!yes) {
      delvoka::log_activity(delvoka::restore_texts().declined);
      out_ << rt::cp1250_to_terminal(delvoka::restore_texts().declined) << "\n";
      restore_refused_ = true;
      return;
    }
  }
  for (const std::string& line : restore.carry_out())
    out_ << rt::cp1250_to_terminal(rt::caret_notation(line, rt::Controls::all)) << "\n";
  restore_refused_ = !restore.restored();
}

void Session::list_archives() {
  // A settings file that is refused names no folder to list.
  const delvoka::SettingsRead settings = delvoka::read_archive_settings();
  if (!settings.settings) {
    out_ << rt::cp1250_to_terminal(settings.refusal) << "\n";
    restore_refused_ = true;
    return;
  }
  const std::string folder = settings.settings->folder;
  auto archives = delvoka::list_archives(folder);
  if (!archives.ok()) {
    out_ << rt::cp1250_to_terminal(delvoka::restore_texts().archives_folder_missing + os::display_name(folder)) << "\n";
    return;
  }
  if (archives->empty()) {
    out_ << rt::cp1250_to_terminal(delvoka::restore_texts().archives_none + os::display_name(folder)) << "\n";
    return;
  }
  out_ << rt::cp1250_to_terminal(delvoka::restore_texts().archives_head) << "\n";
  for (const delvoka::ListedArchive& archive : archives.value())
    out_ << rt::cp1250_to_terminal(rt::caret_notation(delvoka::archive_line(archive), rt::Controls::all)) << "\n";
}

void Session::interactive(ui::memory::Operator& operator_) {
  print_clients();
  for (;;) {
    out_ << "\nbroj retka: označi ili odznači | b: briši označene | p: popis | k: kraj\n> " << std::flush;
    std::string line;
    if (!std::getline(in_, line)) return;
    line = rt::ALLTRIM(line);
    long long row = 0;
    if (line == "k" || line == "K") return;
    if (line == "p" || line == "P") {
      print_clients();
    } else if (line == "b" || line == "B") {
      purge(operator_);
      print_clients();
    } else if (parse_count(line, row) && row >= 1 && row <= main_window::row_count()) {
      toggle(operator_, row);
      print_clients();
    } else {
      out_ << "nepoznata naredba ili redak: " << rt::cp1250_to_terminal(rt::utf8_to_cp1250(line)) << "\n";
    }
  }
}

}  // namespace delvoka::console
