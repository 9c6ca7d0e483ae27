/*
 * Converts between Windows-1250 bytes, UTF-8 and code points, and keeps the runtime's code page in
 * one variable here, picked by matching the user's language code against a fixed list. Conversion
 * decodes through next_code_point, which turns bad input into U+FFFD; is_utf8 validates through
 * sequence_of and rejects it instead.
 */
#include "runtime/text/codepage.h"

#include <array>
#include <cstdint>

#include "runtime/os/os.h"

namespace rt {

namespace {

// Stays 437 until set_runtime_codepage or choose_runtime_codepage picks another.
CodePage current_page = CodePage::cp437;

// Windows-1250, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> upper_half = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// One row of the language list: a piece of a language code and the page it selects.
struct LanguagePage {
  const char* code;
  CodePage page;
};

// Searched in this order; the first code the language code contains decides. Croatian,
// Bosnian and Serbian in Latin letters write č ć đ š ž, which only Windows-1250 of these
// pages holds; Serbian in Latin letters is looked for before Serbian, which is Cyrillic.
constexpr LanguagePage language_pages[] = {
    {"es", CodePage::cp1252}, {"pt", CodePage::cp850},       {"de", CodePage::cp1252},
    {"el", CodePage::cp1253}, {"ru", CodePage::cp1251},      {"uk", CodePage::cp1251},
    {"pl", CodePage::cp1250}, {"sl", CodePage::cp1250},      {"hr", CodePage::cp1250},
    {"bs", CodePage::cp1250}, {"sr-Latn", CodePage::cp1250}, {"sr", CodePage::cp1251},
    {"bg", CodePage::cp1251}, {"hu", CodePage::cp1250},      {"cs", CodePage::cp1250},
    {"sk", CodePage::cp1250}, {"nl", CodePage::cp850},       {"fi", CodePage::cp850},
    {"tr", CodePage::cp1254}, {"sv", CodePage::cp1252},
};

// "hr_HR.UTF-8" as "hr-HR".
std::string language_code_of(std::string_view value) {
  // Without a "." find gives npos and substr keeps the whole value: "hr_HR" becomes "hr-HR".
  std::string code(value.substr(0, value.find('.')));
  for (char& c : code) {
    if (c == '_') c = '-';
  }
  return code;
}

// Decodes one UTF-8 sequence at text[i]; an invalid byte decodes as U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  // Sequence length from the lead byte; a continuation byte (0x80 to 0xBF) as lead starts none.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // 0x3F >> extra keeps the lead's payload bits: lead 0xC4 of "č" (C4 8D) gives 0x04, then (0x04
  // << 6) | 0x0D = 0x10D.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // A missing or wrong continuation byte ends the sequence without consuming it, so the next
    // call reads it as a lead.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return c;
}

// What a UTF-8 lead byte starts: the sequence's length (0 for a byte that starts none)
// and the smallest code point that length may carry, below which the form is overlong.
struct Sequence {
  int length;
  std::uint32_t smallest;
};

// Lead 0xE2 gives {3, 0x800}: three bytes, and a value below 0x800 there would be overlong.
Sequence sequence_of(unsigned char lead) {
  if (lead < 0x80) return {1, 0};
  if ((lead & 0xE0) == 0xC0) return {2, 0x80};
  if ((lead & 0xF0) == 0xE0) return {3, 0x800};
  if ((lead & 0xF8) == 0xF0) return {4, 0x10000};
  return {0, 0};
}

}  // namespace

CodePage runtime_codepage() { return current_page; }
void set_runtime_codepage(CodePage page) { current_page = page; }

std::string user_language_code() {
  // An empty variable counts as unset and the next one is tried.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = os::platform().get_env(variable);
    if (value && !value->empty()) return language_code_of(*value);
  }
  return language_code_of(os::platform().user_language());
}

std::optional<CodePage> codepage_for_language(std::string_view language_code) {
  if (language_code.empty()) return CodePage::cp437;
  for (const auto& entry : language_pages) {
    // Substring match in list order: "hr-HR" contains "hr" and gets Windows-1250; "sr-Latn-RS"
    // meets "sr-Latn" before "sr".
    if (language_code.find(entry.code) != std::string_view::npos) return entry.page;
  }
  return std::nullopt;
}

void choose_runtime_codepage() {
  if (auto page = codepage_for_language(user_language_code())) set_runtime_codepage(*page);
}

// Bytes below 0x80 are their own code point; the rest index the table from 0.
char32_t cp1250_to_unicode(unsigned char byte) { return byte < 0x80 ? byte : upper_half[byte - 0x80]; }

int unicode_to_cp1250(char32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  for (std::size_t i = 0; i < upper_half.size(); ++i) {
    if (upper_half[i] == code_point) return static_cast<int>(0x80 + i);
  }
  return -1;
}

std::string cp1250_to_utf8(std::string_view bytes) {
  std::string out;
  // Only a guess: each byte gives one to three UTF-8 bytes.
  out.reserve(bytes.size() * 2);
  for (char byte : bytes) append_utf8(out, cp1250_to_unicode(static_cast<unsigned char>(byte)));
  return out;
}

std::string cp1250_to_terminal(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char32_t c = cp1250_to_unicode(static_cast<unsigned char>(bytes[i]));
    if (c == '\r') {
      // CR followed by LF is dropped so that the LF alone is written; a lone CR is written as LF.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      out += '\n';
    } else if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F) || c >= 0xA0) {
      append_utf8(out, c);
    } else {
      // Everything else: the other C0 controls, DEL and code points 0x80 to 0x9F.
      out += '?';
    }
  }
  return out;
}

std::string caret_notation(std::string_view text, Controls which) {
  constexpr unsigned char del = 0x7F;
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool line_end = c == '\r' || c == '\n';
    const bool control = byte < 0x20 || byte == del;
    // With line_ends only CR and LF are rewritten; bytes of 0x80 and up are never controls here.
    if (line_end || (which == Controls::all && control)) {
      out += '^';
      // DEL plus 0x40 would be 0xBF, hence its own "?".
      out += byte == del ? '?' : static_cast<char>(byte + 0x40);
    } else {
      out += c;
    }
  }
  return out;
}

std::string utf8_to_cp1250(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // next_code_point advances i; whatever it yields, U+FFFD for a bad byte included, becomes "?"
    // when the lookup returns -1.
    int byte = unicode_to_cp1250(next_code_point(text, i));
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

bool is_utf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const auto [length, smallest] = sequence_of(lead);
    // The whole sequence must lie inside bytes before any continuation byte is read.
    if (length == 0 || bytes.size() - at < static_cast<std::size_t>(length)) return false;
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    std::uint32_t point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (int n = 1; n < length; ++n) {
      const auto next = static_cast<unsigned char>(bytes[at + n]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3Fu);
    }
    // C0 80 decodes to 0, below 0x80 and so overlong; ED A0 80 is U+D800, a surrogate; F4 90 80 80
    // is U+110000, past the range.
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

// U+010D takes the two-byte branch: 0xC0 | 0x04 = 0xC4 and 0x80 | 0x0D = 0x8D.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace rt
