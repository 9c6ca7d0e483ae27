// The value routines whose exact output reaches the logs, the client folder names and
// the client rows.
#pragma once

#include <string>
#include <string_view>

#include "runtime/values/value.h"

namespace rt {

// The text of n in its own width, right-aligned; "*" times the width on overflow.
std::string STR(const Number& n);
// s without leading blanks, tabs, CR and LF, and without trailing blanks.
std::string ALLTRIM(std::string_view s);
// The number written at the start of s; 0 when there is none.
Number VAL(std::string_view s);
// s padded on the left with the first byte of fill, or cut on the right, to n bytes.
std::string PADL(std::string_view s, long long n, std::string_view fill = " ");
// Today's local date and the time of day as "hh:mm:ss".
Date DATE();
std::string TIME();
// d through the date format setting ("dd.mm.yy" gives 05.03.15).
std::string DTOC(const Date& d);
std::string DTOC(const Date& d, std::string_view format);
// The line end, CR LF.
std::string line_end();
std::string ZQ_EOL();  // the system's name for line_end
// The environment value, or "" when unset or when the name is empty.
std::string GETENV(std::string_view name);
// The running executable's full path.
std::string program_path();
std::string ZQ_PROGNAME();  // the system's name for program_path
// The path part of p without its last character: C:\App\prog.exe gives C:\App.
std::string CFILEPATH(std::string_view p);

// The client number text used across the tool: ALLTRIM(STR(n)).
std::string number_text(const Number& n);

// v rounded half away from zero to the given decimals, as fixed-point text.
std::string fixed_text(double v, int decimals);

}  // namespace rt
