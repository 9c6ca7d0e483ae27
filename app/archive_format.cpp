/*
 * Names client archives, and writes and reads their sadrzaj.txt listing. A file name joins the
 * client number, the local time and the client's name folded to ASCII, and parse_file_name takes
 * apart only names of that fixed layout. write_contents emits fixed keys in a fixed order with
 * control bytes and '%' escaped, and ContentsParser walks the CR LF lines in that same order with
 * a single cursor. The parser refuses the whole text at the first line that differs and reports
 * that line.
 */
#include "app/archive_format.h"

#include <charconv>
#include <cstdio>

#include "runtime/text/codepage.h"

namespace delvoka::archive_format {
namespace {

// A cap in bytes on the folded name, applied before trailing underscores are trimmed.
constexpr std::size_t max_safe_name = 40;
constexpr std::string_view title_line = "Delvoka: arhiva klijenta";
constexpr std::string_view files_line = "Datoteke (veličina, vrijeme, CRC-32, ime):";
constexpr std::string_view line_end = "\r\n";

// The keys of the header lines, in the order they are written.
constexpr std::string_view key_number = "Klijent: ";
constexpr std::string_view key_name = "Naziv: ";
constexpr std::string_view key_written = "Arhivirano: ";
constexpr std::string_view key_station = "Radna stanica: ";
constexpr std::string_view key_user = "Korisnik: ";
constexpr std::string_view key_program = "Program: ";

// Maps one code point to the single ASCII character the safe name keeps. Croatian letters lose
// their marks; ASCII letters, digits, '-' and '.' stay; everything else, spaces included, becomes
// '_' for safe_client_name to collapse.
char ascii_for(char32_t code_point) {
  switch (code_point) {
    case U'Č': case U'Ć': return 'C';
    case U'č': case U'ć': return 'c';
    case U'Š': return 'S';
    case U'š': return 's';
    case U'Ž': return 'Z';
    case U'ž': return 'z';
    case U'Đ': return 'D';
    case U'đ': return 'd';
    default: break;
  }
  const bool letter_or_digit = (code_point >= U'a' && code_point <= U'z') ||
                               (code_point >= U'A' && code_point <= U'Z') ||
                               (code_point >= U'0' && code_point <= U'9');
  if (letter_or_digit || code_point == U'-' || code_point == U'.') return static_cast<char>(code_point);
  return '_';
}

// Escapes bytes 0x00 to 0x1F, 0x7F and '%' itself as '%' plus two uppercase hex digits, so a tab
// becomes %09 and '%' becomes %25. Bytes 0x80 and above pass through untouched, which keeps UTF-8
// intact.
std::string escaped(std::string_view text) {
  std::string out;
  for (const unsigned char byte : text) {
    if (byte < 0x20 || byte == 0x7F || byte == '%') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", byte);
      out += code;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

// Takes only the uppercase hex digits escaped() writes; a lowercase letter returns -1 and fails
// the unescape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The inverse of escaped(): "%0D" yields byte 13. A raw control byte is refused, and so is a '%'
// not followed by two uppercase hex digits.
std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;  // the writer never leaves one
    if (byte != '%') {
      out += static_cast<char>(byte);
      continue;
    }
    // Both i+1 and i+2 must lie inside the text, so a '%' in either of the last two positions is a
    // cut-off escape.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The whole view must be one number in `base`. An empty text, a leading sign, trailing characters
// or a value beyond the type are refused; "007" gives 7.
template <typename Number>
std::optional<Number> whole_number(std::string_view text, int base = 10) {
  Number value{};
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "YYYY-MM-DD HH:MM:SS"
std::string date_time_text(const os::LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

bool in_range(int value, int low, int high) { return value >= low && value <= high; }

bool plausible(const os::LocalDateTime& t) {
  return in_range(t.year, 1, 9999) && in_range(t.month, 1, 12) && in_range(t.day, 1, 31) &&
         in_range(t.hour, 0, 23) && in_range(t.minute, 0, 59) && in_range(t.second, 0, 59);
}

// Reads a date and time laid out as `pattern`: Y, M, D, h, m and s stand for the digits
// of their field, any other character for itself.
std::optional<os::LocalDateTime> date_time_from(std::string_view text, std::string_view pattern) {
  // Equal lengths give each field exactly as many digits as its letters in the pattern: four for
  // the year, two for each other field.
  if (text.size() != pattern.size()) return std::nullopt;
  os::LocalDateTime t;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    int* field = nullptr;
    switch (pattern[i]) {
      case 'Y': field = &t.year; break;
      case 'M': field = &t.month; break;
      case 'D': field = &t.day; break;
      case 'h': field = &t.hour; break;
      case 'm': field = &t.minute; break;
      case 's': field = &t.second; break;
      default:
        if (text[i] != pattern[i]) return std::nullopt;
        continue;
    }
    // Only a digit may stand at a field position; digits build left to right, so "2026" becomes
    // ((2*10+0)*10+2)*10+6.
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    *field = *field * 10 + (text[i] - '0');
  }
  // Ranges are checked only after every digit is read, and each field against its own range alone,
  // so any day up to 31 passes in any month.
  if (!plausible(t)) return std::nullopt;
  return t;
}

constexpr std::string_view text_time_pattern = "YYYY-MM-DD hh:mm:ss";
constexpr std::string_view name_time_pattern = "YYYYMMDD-hhmmss";

// Splits at every occurrence and keeps empty pieces: "a\r\nb\r\n" gives "a", "b" and a final empty
// piece, which the parser needs as proof that the text ends with a line end.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    if (at == std::string_view::npos) {
      parts.push_back(text);
      return parts;
    }
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
}

// One cursor, line_, is advanced by every successful read, and its one-based value is what a
// refusal reports.
class ContentsParser {
 public:
  explicit ContentsParser(std::string_view text) : lines_(split(text, line_end)) {}

  ParsedContents parse() {
    Contents contents;
    if (!expect_exactly(title_line)) return refused();
    auto number_text = value(key_number);
    const auto number = number_text ? whole_number<long long>(*number_text) : std::nullopt;
    // At most 999, the largest number the three digits of an archive's file name hold.
    if (!number || *number > 999) return refused();
    contents.number = *number;
    if (!text_value(key_name, contents.client_name)) return refused();
    const auto written = value(key_written);
    const auto written_time = written ? date_time_from(*written, text_time_pattern) : std::nullopt;
    if (!written_time) return refused();
    contents.written = *written_time;
    if (!text_value(key_station, contents.station) || !text_value(key_user, contents.user) ||
        !text_value(key_program, contents.program) || !expect_exactly(files_line)) {
      return refused();
    }
    // The text ends with a line end: the last piece of the split is empty.
    while (line_ + 1 < lines_.size()) {
      auto file = listed_file(lines_[line_]);
      if (!file) return refused();
      contents.files.push_back(std::move(*file));
      ++line_;
    }
    // The loop stops short of the last piece, and that piece must be empty, so a text without a
    // final CR LF is refused. A listing of no files passes when the files heading is followed
    // directly by the end.
    if (line_ >= lines_.size() || !lines_[line_].empty()) return refused();
    return {std::move(contents), {}};
  }

 private:
  ParsedContents refused() const {
    // line_ counts from zero, so a bad client number on the second line reports "redak 2".
    return {std::nullopt, "sadrzaj.txt: redak " + std::to_string(line_ + 1) + " nije ispravan"};
  }

  bool expect_exactly(std::string_view line) {
    // Requiring line_ + 1 < size keeps the final empty piece from being read as a header, so a
    // text cut off after any header fails.
    if (line_ + 1 >= lines_.size() || lines_[line_] != line) return false;
    ++line_;
    return true;
  }

  std::optional<std::string_view> value(std::string_view key) {
    // Returns what follows the key and moves on; on a mismatch the cursor stays, so the refusal
    // names this line.
    if (line_ + 1 >= lines_.size() || !lines_[line_].starts_with(key)) return std::nullopt;
    return lines_[line_++].substr(key.size());
  }

  bool text_value(std::string_view key, std::string& out) {
    const auto raw = value(key);
    if (!raw) return false;
    auto text = unescaped(*raw);
    if (!text) {
      // A bad escape steps the cursor back, so the refusal names the value's own line rather than
      // the next one.
      --line_;
      return false;
    }
    out = std::move(*text);
    return true;
  }

  static std::optional<ListedFile> listed_file(std::string_view line) {
    const auto fields = split(line, "\t");
    if (fields.size() != 4) return std::nullopt;
    const auto size = whole_number<std::uint64_t>(fields[0]);
    const auto modified = date_time_from(fields[1], text_time_pattern);
    // The CRC must be exactly eight lowercase hex digits, as write_contents prints it; from_chars
    // alone would also take uppercase letters and fewer digits.
    const bool crc_shape = fields[2].size() == 8 && fields[2].find_first_not_of("0123456789abcdef") == std::string_view::npos;
    const auto crc = crc_shape ? whole_number<std::uint32_t>(fields[2], 16) : std::nullopt;
    auto entry = unescaped(fields[3]);
    // Any field that failed to parse refuses the line, and so does an entry name that is empty
    // after unescaping.
    if (!size || !modified || !crc || !entry || entry->empty()) return std::nullopt;
    return ListedFile{std::move(*entry), *size, *modified, *crc};
  }

  std::vector<std::string_view> lines_;
  std::size_t line_ = 0;
};

}  // namespace

// A '_' is added only after a kept character that is not '_', so no name starts with one and runs
// collapse. "Čista  voda!" gives C,i,s,t,a,_,v,o,d,a,_, and trimming leaves "Cista_voda".
std::string safe_client_name(std::string_view client_name_cp1250) {
  std::string out;
  for (const unsigned char byte : client_name_cp1250) {
    const char c = ascii_for(rt::cp1250_to_unicode(byte));
    if (c == '_' && (out.empty() || out.back() == '_')) continue;
    out += c;
  }
  // Cutting to 40 bytes can leave a '_' at the end, which the loop after it removes; a name of
  // only symbols leaves nothing and falls back to "klijent".
  if (out.size() > max_safe_name) out.resize(max_safe_name);
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "klijent" : out;
}

// Client 5 written at 2026-12-17 20:30:15 gets the head "KL_005_20261217-203015_", then the safe
// name and ".zip".
std::string file_name(long long number, const os::LocalDateTime& written, std::string_view client_name_cp1250) {
  char head[48];
  std::snprintf(head, sizeof head, "KL_%03lld_%04d%02d%02d-%02d%02d%02d_", number, written.year, written.month,
                written.day, written.hour, written.minute, written.second);
  return head + safe_client_name(client_name_cp1250) + std::string(extension);
}

std::optional<FileNameParts> parse_file_name(std::string_view name) {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  };
  // "KL_nnn_" + "YYYYMMDD-HHMMSS" + "_" + at least one letter + ".zip"
  constexpr std::size_t shortest = 7 + 15 + 1 + 1 + 4;
  // Fixed offsets: digits at 3 to 5, '_' at 6, time at 7 to 21, '_' at 22, then the name up to the
  // extension. The prefix and extension are compared in lowercase, so "kl_...ZIP" is taken.
  if (name.size() < shortest || lower(name.substr(0, 3)) != "kl_" ||
      lower(name.substr(name.size() - extension.size())) != extension || name[6] != '_' || name[22] != '_') {
    return std::nullopt;
  }
  const auto digits = name.substr(3, 3);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const auto written = date_time_from(name.substr(7, 15), name_time_pattern);
  if (!written) return std::nullopt;
  FileNameParts parts;
  // The three characters were just checked to be digits, so whole_number has a value here.
  parts.number = *whole_number<long long>(digits);
  parts.written = *written;
  // The client part keeps its case and spelling; the shortest length guarantees it at least one
  // character.
  parts.client = std::string(name.substr(23, name.size() - 23 - extension.size()));
  return parts;
}

std::string write_contents(const Contents& contents) {
  std::string text;
  // Each line is key, value and CR LF; the title and files headings go through as keys with an
  // empty value.
  const auto line = [&text](std::string_view key, std::string_view value) {
    text.append(key).append(value).append(line_end);
  };
  line(title_line, "");
  line(key_number, std::to_string(contents.number));
  line(key_name, escaped(contents.client_name));
  line(key_written, date_time_text(contents.written));
  line(key_station, escaped(contents.station));
  line(key_user, escaped(contents.user));
  line(key_program, escaped(contents.program));
  line(files_line, "");
  for (const ListedFile& file : contents.files) {
    char crc[16];
    // Eight lowercase hex digits, the only form listed_file takes back.
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(file.crc32));
    line(std::to_string(file.size) + "\t" + date_time_text(file.modified) + "\t" + crc + "\t", escaped(file.entry));
  }
  return text;
}

// Builds a fresh parser per call, since one parse uses up its cursor.
ParsedContents parse_contents(std::string_view text) { return ContentsParser(text).parse(); }

}  // namespace delvoka::archive_format
