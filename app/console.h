// The console front end's conversation: command-line requests and the operator's
// commands at the terminal, played on the in-memory window.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/boxes.h"
#include "ui/memory_toolkit.h"

namespace delvoka::console {

inline constexpr const char* usage =
    "usage: delvoka-console [--list] [--toggle ROW]... [--purge [--yes]]\n"
    "  without arguments: an interactive session on the terminal\n"
    "  --list        print the clients (mark, number, name)\n"
    "  --toggle ROW  switch the delete mark of grid row ROW (1 is the first)\n"
    "  --purge       run the purge of every marked client\n"
    "  --yes         answer the purge's confirmation with yes (the question is still printed)\n";

struct Request {
  bool interactive = true;
  bool list = false;
  std::vector<long long> toggles;
  bool purge = false;
  bool confirmed = false;
};

// Nullopt for arguments it does not understand.
std::optional<Request> parse_arguments(const std::vector<std::string>& arguments);

// One run of the console front end: installs the in-memory window with an event loop
// that carries out the request (or talks with the operator), and boxes that print to
// the terminal and read the answers from it (or take the --yes answer).
class Session {
 public:
  Session(Request request, std::istream& in, std::ostream& out);
  void install_toolkit();

 private:
  void run(ui::memory::Operator& window);
  void interactive(ui::memory::Operator& window);
  void print_clients();

  class Boxes;
  Request request_;
  std::istream& in_;
  std::ostream& out_;
  std::unique_ptr<ui::BoxResponder> boxes_;
};

}  // namespace delvoka::console
