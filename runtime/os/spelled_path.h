// Paths as the tool spells them, before any platform reads them: "\" or "/" separate,
// and "C:" names a drive.
#pragma once

#include <string>

namespace os {

// The folder a spelled path lies in: "." for a bare name, the root for a name in it
// ("\", or "C:\").
std::string spelled_parent(const std::string& spelled);

}  // namespace os
