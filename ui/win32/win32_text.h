// The control boundary for texts: the tool's Windows-1250 bytes become UTF-16 for the
// controls and come back byte for byte (the five bytes Windows-1250 leaves undefined
// travel as the C1 controls of the same value). The conversion is the runtime's own
// Windows-1250 table, as the console's, whatever the runtime's code page: the tool's
// texts are Windows-1250 even where file names are not, and no similar-looking
// character is ever put in a letter's place; a character the code page lacks comes
// back as "?".
#pragma once

#include <string>
#include <string_view>

namespace ui::win32 {

std::wstring to_wide(std::string_view cp1250);
std::string from_wide(std::wstring_view text);

// A caption for a control that reads "&" as the mark of a hot key: the tool's captions
// have no hot key, so every "&" is shown as it is.
std::wstring plain_caption(std::string_view cp1250);

}  // namespace ui::win32
