// The terminal a front end talks over. Its text is UTF-8 whatever the platform's
// terminal takes; the layer converts at the edge.
#pragma once

#include <iosfwd>

namespace os {

// The process's standard output and input as UTF-8 text; line ends are "\n" here and
// what the platform's terminals use outside. On Windows a console gets its text through
// the console's own Unicode interface, and output sent elsewhere (a file, a pipe) is in
// the runtime's code page with CR LF line ends.
std::ostream& terminal_output();
std::istream& terminal_input();

// While one is alive, an interrupt from the terminal (Ctrl+C) does not end the process
// at once: it is noted, for the holder to act on where its work may stop. Without one
// the interrupt ends the process as usual. One at a time.
class HeldInterrupt {
 public:
  HeldInterrupt();
  ~HeldInterrupt();
  HeldInterrupt(const HeldInterrupt&) = delete;
  HeldInterrupt& operator=(const HeldInterrupt&) = delete;

  // Whether an interrupt arrived since the current one was made (false when none is held).
  static bool interrupted();
};

}  // namespace os
