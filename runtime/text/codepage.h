// Code pages: the runtime's code page chosen from the user's language code, and the
// Windows-1250 conversion that carries the tool's texts and the table's names to
// Unicode widgets and terminals and back, byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

enum class CodePage { cp437, cp850, cp1250, cp1251, cp1252, cp1253, cp1254 };

CodePage runtime_codepage();
void set_runtime_codepage(CodePage page);

// The user's language code: the first of LC_ALL, LC_MESSAGES, LANG that is set, up to
// its first "." and with "_" read as "-"; when none is set, the language the system's
// user chose (Windows keeps it outside the environment), empty where there is none.
std::string user_language_code();
// The code page a language code selects: 437 for an empty code, Windows-1250 for the
// languages written in Latin letters of Central Europe (Croatian among them), none for
// a code that contains no listed language (the page in force then stays).
std::optional<CodePage> codepage_for_language(std::string_view language_code);
// Switches the runtime's code page from the user's language code (start-up).
void choose_runtime_codepage();

// Windows-1250 bytes to UTF-8. The five bytes the code page leaves undefined (0x81,
// 0x83, 0x88, 0x90, 0x98) become the C1 controls of the same value, so every byte
// survives the round trip.
std::string cp1250_to_utf8(std::string_view bytes);
// Windows-1250 bytes as UTF-8 for a terminal: CR LF and lone CR become LF, and every
// other control character (C0 but TAB and LF, DEL, and the C1 controls the undefined
// bytes map to) becomes "?", so text from a shared table can never steer the terminal.
std::string cp1250_to_terminal(std::string_view bytes);
// Which control bytes caret_notation shows.
enum class Controls {
  line_ends,  // CR and LF: a log line stays one line
  all,        // every byte below 32 and DEL: a terminal shows them and obeys none
};
// The text with control bytes written in caret notation, as terminals echo them: a byte
// below 32 as "^" and the byte plus 64 (CR "^M", LF "^J", TAB "^I", ESC "^["), DEL as
// "^?". Other bytes stay as they are.
std::string caret_notation(std::string_view text, Controls which);
// UTF-8 to Windows-1250; a character the code page lacks becomes "?".
std::string utf8_to_cp1250(std::string_view text);

// Whether bytes are well-formed UTF-8: no overlong forms, surrogates or code points
// beyond U+10FFFF.
bool is_utf8(std::string_view bytes);

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t code_point);

// The Unicode code point of a Windows-1250 byte, and back (-1 when absent).
char32_t cp1250_to_unicode(unsigned char byte);
int unicode_to_cp1250(char32_t code_point);

}  // namespace rt
