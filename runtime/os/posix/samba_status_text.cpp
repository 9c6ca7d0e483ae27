// The text form of Samba's status report of open files (`smbstatus -L`), read strictly:
//
//   Locked files:
//   Pid          User(ID)   DenyMode   Access      R/W        Oplock           SharePath   Name   Time
//   --------------------------------------------------------------------------------------------------
//   15594        65534      DENY_WRITE 0x3         RDWR       NONE             /srv/data   DATA/klijenti.dbf
//   Thu Dec 17 09:22:09 2026
//
// or "No locked files". The columns up to Oplock hold no blanks; the share's path and the
// name are each followed by three blanks and may hold blanks themselves, and the time
// has the fixed shape of the C locale's.
#include <cctype>
#include <vector>

#include "runtime/os/posix/samba_share_modes.h"

namespace os::posix {

namespace {

using Unread = Result<bool>;

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// The next word of a line, blanks before it skipped; empty at the end.
std::string_view next_word(std::string_view& rest) {
  const std::size_t start = std::min(rest.find_first_not_of(' '), rest.size());
  const std::size_t end = std::min(rest.find(' ', start), rest.size());
  const std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

bool all_of(std::string_view text, int (*test)(int)) {
  for (const char c : text)
    if (!test(static_cast<unsigned char>(c))) return false;
  return !text.empty();
}

bool is_header(std::string_view line) {
  for (const char* column :
       {"Pid", "User(ID)", "DenyMode", "Access", "R/W", "Oplock", "SharePath", "Name", "Time"})
    if (next_word(line) != column) return false;
  return blank(line);
}

// What others may do beside the open, from the deny mode Samba names: the legacy DOS
// and FCB modes count as sharing nothing.
std::optional<std::uint32_t> sharing_of(std::string_view deny_mode) {
  if (deny_mode == "DENY_NONE") return smb::share_read | smb::share_write;
  if (deny_mode == "DENY_WRITE") return smb::share_read;
  if (deny_mode == "DENY_READ") return smb::share_write;
  if (deny_mode == "DENY_ALL" || deny_mode == "DENY_DOS" || deny_mode == "DENY_FCB") return 0u;
  return std::nullopt;
}

std::optional<std::uint32_t> access_of(std::string_view hex) {
  if (hex.size() < 3 || hex.size() > 10 || hex.substr(0, 2) != "0x" || !all_of(hex.substr(2), isxdigit))
    return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(std::string(hex.substr(2)), nullptr, 16));
}

// Whether `text` ends in `shape`: "a" a letter, "d" a digit, any other character itself.
bool ends_in(std::string_view text, std::string_view shape) {
  if (text.size() < shape.size()) return false;
  text.remove_prefix(text.size() - shape.size());
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    const bool fits = shape[i] == 'a' ? isalpha(c) != 0 : shape[i] == 'd' ? isdigit(c) != 0 : c == shape[i];
    if (!fits) return false;
  }
  return true;
}

// Takes the three blanks and the time off the end of `rest`; false when they are not there.
bool drop_time(std::string_view& rest) {
  for (const std::string_view shape :
       {"   aaa aaa dd dd:dd:dd dddd", "   aaa aaa  d dd:dd:dd dddd", "   aaa aaa d dd:dd:dd dddd"}) {
    if (!ends_in(rest, shape)) continue;
    rest.remove_suffix(shape.size());
    return true;
  }
  return false;
}

struct Entry {
  std::uint32_t sharing = 0;
  std::uint32_t access = 0;
  bool of_the_file = false;
};

// One line of an open; nullopt when it is not one.
std::optional<Entry> entry_of(std::string_view line,
                              const std::function<bool(const std::string&)>& is_the_file) {
  std::string_view rest = line;
  const std::string_view pid = next_word(rest);
  const std::string_view uid = next_word(rest);
  const auto sharing = sharing_of(next_word(rest));
  const auto access = access_of(next_word(rest));
  const std::string_view read_write = next_word(rest);
  const std::string_view oplock = next_word(rest);
  const bool known_read_write = read_write == "RDWR" || read_write == "WRONLY" || read_write == "RDONLY";
  if (pid.empty() || !all_of(uid, isdigit) || !sharing || !access || !known_read_write || oplock.empty())
    return std::nullopt;
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  if (rest.empty() || rest[0] != '/' || !drop_time(rest)) return std::nullopt;
  Entry entry{*sharing, *access, false};
  bool divided = false;
  // Each place three blanks could divide the share's path from the name is tried: the
  // line is of the file when any of them names it.
  for (std::size_t at = rest.find("   ", 1); at != std::string_view::npos; at = rest.find("   ", at + 1)) {
    if (at + 3 >= rest.size()) break;
    divided = true;
    const std::string path = std::string(rest.substr(0, at)) + "/" + std::string(rest.substr(at + 3));
    if (is_the_file(path)) entry.of_the_file = true;
  }
  return divided ? std::optional<Entry>(entry) : std::nullopt;
}

}  // namespace

Result<bool> text_report_names_refusing_open(std::string_view report,
                                             const std::function<bool(const std::string&)>& is_the_file,
                                             Access access, Share share) {
  const std::vector<std::string_view> lines = lines_of(report);
  std::size_t at = 0;
  while (at < lines.size() && blank(lines[at])) ++at;
  if (at == lines.size()) return Unread::failure(code::invalid_data);
  bool refused = false;
  if (lines[at] == "No locked files") {
    ++at;
  } else {
    if (lines[at] != "Locked files:" || at + 2 >= lines.size() || !is_header(lines[at + 1]) ||
        lines[at + 2].find_first_not_of('-') != std::string_view::npos || lines[at + 2].empty())
      return Unread::failure(code::invalid_data);
    for (at += 3; at < lines.size() && !blank(lines[at]); ++at) {
      const auto entry = entry_of(lines[at], is_the_file);
      if (!entry) return Unread::failure(code::invalid_data);
      if (entry->of_the_file && share_modes_conflict(entry->access, entry->sharing, access, share))
        refused = true;
    }
  }
  for (; at < lines.size(); ++at)
    if (!blank(lines[at])) return Unread::failure(code::invalid_data);
  return refused;
}

}  // namespace os::posix
