#include "app/unfinished_removals.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/activity_log.h"
#include "app/client_table.h"
#include "app/folder_removal.h"
#include "app/texts.h"
#include "runtime/os/os.h"
#include "runtime/values/routines.h"
#include "ui/ui.h"

namespace delvoka {

namespace {

// A client by its number text and name, as its start line names it.
struct Started {
  std::string number;
  std::string name;
};

// The text of one log line: after the time stamp's " : " and before the closing TAB.
std::string_view line_text(std::string_view line) {
  const std::size_t from = line.find(" : ");
  if (from == std::string_view::npos || line.empty() || line.back() != '\t') return {};
  return line.substr(from + 3, line.size() - from - 4);
}

// Follows the log line by line: a start line opens its client, any line of the client's
// number that begins as the run's closing lines do ("Klijent:", "GRESKA! Klijent:")
// closes it. Lines are matched by number, as two runs may write one log.
class LogReader {
 public:
  void take(std::string_view line) {
    const std::string_view text = line_text(line);
    if (text.starts_with(texts().removal_starts)) {
      const auto [number, name] = split(text.substr(texts().removal_starts.size()));
      close(number);
      open_.push_back({std::string(number), std::string(name)});
    } else if (text.starts_with(texts().client)) {
      close(split(text.substr(texts().client.size())).first);
    } else if (text.starts_with(texts().error_client)) {
      close(split(text.substr(texts().error_client.size())).first);
    }
  }
  const std::vector<Started>& open() const { return open_; }

 private:
  static std::pair<std::string_view, std::string_view> split(std::string_view rest) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return {rest, {}};
    return {rest.substr(0, blank), rest.substr(blank + 1)};
  }
  void close(std::string_view number) {
    std::erase_if(open_, [number](const Started& started) { return started.number == number; });
  }
  std::vector<Started> open_;
};

// Longer than any line that opens or closes a client (a number, a name of 35 bytes, each
// shown as two when it is a control byte); the lines that name paths may be far longer.
constexpr std::size_t longest_line_read = 4096;

// Reads the log in pieces, so a log of many years, or a line of a path thousands of
// folders deep, costs no more memory than a piece. Only whole lines count: a line cut
// short by the end of a process names nothing.
bool read_log(LogReader& reader) {
  auto log = os::platform().open_file(texts().activity_log, os::Access::read, os::Share::shared,
                                      os::Disposition::open_existing);
  if (!log.ok()) return false;
  std::string pending;    // the line begun and not yet ended
  bool skipping = false;  // the line begun is longer than any that counts
  std::string piece(1 << 16, '\0');
  for (std::uint64_t offset = 0;;) {
    auto got = log.value()->read_at(offset, piece.data(), piece.size());
    if (!got.ok()) return false;
    if (got.value() == 0) return true;
    offset += got.value();
    pending.append(piece, 0, got.value());
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find("\r\n", start)) != std::string::npos; start = end + 2) {
      if (!skipping) reader.take(std::string_view(pending).substr(start, end - start));
      skipping = false;
    }
    pending.erase(0, start);
    if (pending.size() > longest_line_read) {
      pending.erase(0, pending.size() - 1);  // a CR there may end the line with the next piece
      skipping = true;
    }
  }
}

// The modules whose folder of the client is still there (or cannot be told gone).
std::string folders_left(const std::string& folder) {
  std::string modules;
  for (const char* module : module_folders) {
    const auto entry = os::platform().stat_entry(program_folder() + "\\DATA\\" + module + "\\" + folder);
    if (entry.code() == os::code::file_not_found || entry.code() == os::code::path_not_found) continue;
    modules += (modules.empty() ? "" : ", ") + std::string(module);
  }
  return modules;
}

std::string report_line(const Started& client) {
  const std::string folder = client_folder_name(rt::VAL(client.number));
  const std::string modules = folders_left(folder);
  return texts().client + client.number + " " + client.name + texts().removal_cut_short + folder +
         (modules.empty() ? texts().folder_left_nowhere : texts().folder_left_in + modules);
}

}  // namespace

void report_unfinished_removals() {
  LogReader reader;
  if (!read_log(reader) || reader.open().empty()) return;
  std::string shown;
  for (const Started& client : reader.open()) {
    const std::string line = report_line(client);
    log_activity(line);
    shown += (shown.empty() ? "" : rt::ZQ_EOL()) + line;
  }
  ui::MSGINFO(rt::Value(shown));
}

}  // namespace delvoka
