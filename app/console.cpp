#include "app/console.h"

#include <cstdio>
#include <iostream>

#include "app/texts.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace delvoka::console {

namespace {

constexpr const char* window = "Win1";
constexpr const char* grid = "klijenti";

bool parse_row(const std::string& text, long long& row) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
    return false;
  row = std::stoll(text);
  return true;
}

long long row_count() {
  rt::Value count = ui::GETPROPERTY(window, grid, "itemcount");
  return count.is_number() ? count.number().as_int() : 0;
}

}  // namespace

std::optional<Request> parse_arguments(const std::vector<std::string>& arguments) {
  Request request;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    request.interactive = false;
    long long row = 0;
    if (argument == "--list") {
      request.list = true;
    } else if (argument == "--purge") {
      request.purge = true;
    } else if (argument == "--yes") {
      request.confirmed = true;
    } else if (argument == "--toggle" && i + 1 < arguments.size() && parse_row(arguments[i + 1], row)) {
      request.toggles.push_back(row);
      ++i;
    } else {
      return std::nullopt;
    }
  }
  if (request.confirmed && !request.purge) return std::nullopt;
  return request;
}

// Boxes on the terminal. The purge's confirmation is always printed; with --yes it is
// answered yes without reading. Unattended, an OK box is printed and not waited on.
class Session::Boxes final : public ui::BoxResponder {
 public:
  Boxes(const Request& request, std::istream& in, std::ostream& out)
      : request_(request), terminal_(in, out), out_(out) {}

  ui::BoxAnswer show(const ui::BoxRequest& box) override {
    const bool confirmation = box.kind == ui::BoxKind::yes_no && box.text == texts().confirm_purge;
    if (confirmation && request_.confirmed) {
      out_ << rt::cp1250_to_utf8(box.text) << "\n--yes: da\n";
      return ui::BoxAnswer::yes;
    }
    if (!request_.interactive && box.kind != ui::BoxKind::yes_no) {
      if (!box.title.empty()) out_ << "[" << rt::cp1250_to_utf8(box.title) << "]\n";
      out_ << rt::cp1250_to_utf8(box.text) << "\n";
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

void Session::install_toolkit() {
  ui::memory::Options options;
  options.event_loop = [this](ui::memory::Operator& operator_) { run(operator_); };
  options.boxes = boxes_.get();
  ui::memory::install(std::move(options));
}

void Session::print_clients() {
  const long long rows = row_count();
  out_ << "  red  oznaka    broj  klijent\n";
  for (long long n = 1; n <= rows; ++n) {
    rt::Value item = ui::GETPROPERTY(window, grid, "item", rt::Value(n));
    const rt::Array& cells = item.array();
    const bool marked = cells[0].is_number() && cells[0].number().as_int() == 1;
    char head[48];
    std::snprintf(head, sizeof head, "%5lld  %s  %6s  ", n, marked ? "[ da ]" : "[    ]",
                  cells[2].is_text() ? cells[2].text().c_str() : "");
    out_ << head << rt::cp1250_to_utf8(cells[1].is_text() ? cells[1].text() : "") << "\n";
  }
  out_ << "  klijenata: " << rows << "\n";
}

void Session::run(ui::memory::Operator& operator_) {
  if (request_.interactive) {
    interactive(operator_);
    return;
  }
  for (long long row : request_.toggles) {
    if (row < 1 || row > row_count()) {
      out_ << "nema retka " << row << "\n";
      continue;
    }
    operator_.double_click(grid, static_cast<int>(row));
  }
  if (request_.list) print_clients();
  if (request_.purge) {
    operator_.click("Btn1");
    if (request_.list) print_clients();
  }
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
      operator_.click("Btn1");
      print_clients();
    } else if (parse_row(line, row) && row >= 1 && row <= row_count()) {
      operator_.double_click(grid, static_cast<int>(row));
      print_clients();
    } else {
      out_ << "nepoznata naredba ili redak: " << line << "\n";
    }
  }
}

}  // namespace delvoka::console
