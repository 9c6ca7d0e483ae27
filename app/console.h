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
#include "ui/ui.h"

namespace delvoka::console {

inline constexpr const char* usage =
    "usage: delvoka-console [--list] [--toggle ROW]... [--purge [--yes | --dry-run]] [--wait SECONDS]\n"
    "                       [--archive-dir DIR | --no-archive]\n"
    "       delvoka-console --restore FILE.zip [--yes] | --archives\n"
    "       delvoka-console --help | -h | /? | --version\n"
    "  without arguments: an interactive session on the terminal\n"
    "  --list          print the clients (mark, number, name)\n"
    "  --toggle ROW    switch the delete mark of grid row ROW (1 is the first)\n"
    "  --purge         run the purge of every marked client\n"
    "  --yes           answer the purge's confirmation, or the restore's question, with yes\n"
    "                  (the question is still printed)\n"
    "  --dry-run       with --purge: print the plan (a line per marked client: number, name,\n"
    "                  folders, files, bytes, what would keep it whole) and change nothing\n"
    "  --restore FILE  bring a purged client back from its archive (its folders and its record,\n"
    "                  the mark cleared); the archive is checked whole before anything is written\n"
    "  --archives      list the archive folder (client, file, date, bytes)\n"
    "  --wait SECONDS  how long to wait for a record another program keeps locked before\n"
    "                  giving that client up (default 60)\n"
    "  --archive-dir DIR  for this run, write the purged clients' archives into DIR (relative\n"
    "                  to the program's folder, or absolute) instead of Delvoka.ini's Mapa=\n"
    "  --no-archive    for this run, purge without archives, as Delvoka.ini's Ukljucena=0\n"
    "  --help, -h, /?  print this text and nothing else\n"
    "  --version       print \"delvoka\" and the version and nothing else\n"
    "exit status: 0 done; 1 the tool stopped before its client list (see the message);\n"
    "             2 a purge left marked clients behind, however it ended (refused, stopped\n"
    "             by Ctrl+C between two clients or in a wait, or by a log line that could\n"
    "             not be written), or a dry run found one that would stay, or a restore\n"
    "             was refused or declined (nothing changed);\n"
    "             3 the fatal error report ended it;\n"
    "             4 a toggle was given up (another program kept the client's record locked,\n"
    "             or deleted or renumbered it while the toggle waited);\n"
    "             5 a --toggle named a row the grid does not have (the rest was carried out);\n"
    "             64 arguments it does not understand;\n"
    "             when several apply: 3, then 1, 2, 4, 5\n";

struct Request {
  bool help = false;     // print the usage, do nothing else
  bool version = false;  // print the version, do nothing else
  bool interactive = true;
  bool list = false;
  std::vector<long long> toggles;
  bool purge = false;
  bool confirmed = false;
  bool dry_run = false;  // with purge: the plan is printed, nothing is changed
  int wait_seconds = 60;
  std::optional<std::string> archive_dir;  // --archive-dir: the archive folder for this run
  bool no_archive = false;                 // --no-archive: no archives this run
  std::optional<std::string> restore;      // the archive to restore a client from
  bool archives = false;                   // list the archive folder
};

// Nullopt for arguments it does not understand. A request for help (else for the
// version) among any others is a request for that alone.
std::optional<Request> parse_arguments(const std::vector<std::string>& arguments);

// One run of the console front end: the in-memory window with an event loop that
// carries out the request (or talks with the operator), boxes that print to the
// terminal and read the answers from it (or take the --yes answer), and the status the
// process ends with.
class Session {
 public:
  Session(Request request, std::istream& in, std::ostream& out);
  // Gives the layer back the exit status it had before install().
  ~Session();
  // Installs the session in the user-interface layer: its window and boxes, and its
  // exit status as the status of every end the layer makes (ui::set_exit_status), so the
  // process ends with what the run has earned however it ends: the operator closing the
  // tool, a refusal inside the purge run, the refused second copy, the fatal error report.
  void install();
  // Counts a fatal error report; call after the layer's start-up installed the report.
  void watch_fatal_report();
  // The exit status the run has earned so far (see usage).
  int exit_status() const;

 private:
  void run(ui::memory::Operator& window);
  void interactive(ui::memory::Operator& window);
  void purge(ui::memory::Operator& window);
  void dry_run();
  void toggle(ui::memory::Operator& window, long long row);
  void print_clients();
  void restore(const std::string& archive);
  void list_archives();

  class Boxes;
  Request request_;
  std::istream& in_;
  std::ostream& out_;
  std::unique_ptr<Boxes> boxes_;
  ui::ExitStatus previous_status_;
  bool list_shown_ = false;
  bool in_purge_ = false;  // the process may end inside the run (the operator ended the tool)
  bool marks_left_ = false;
  bool toggle_given_up_ = false;
  bool no_such_row_ = false;
  bool fatal_ = false;
  bool restore_refused_ = false;  // refused, declined or failed: nothing changed
};

}  // namespace delvoka::console
