// The widget boundary for texts: the tool's Windows-1250 bytes become Unicode for the
// widgets and come back byte for byte (the five bytes Windows-1250 leaves undefined
// travel as the C1 controls of the same value).
#pragma once

#include <QtCore/QString>
#include <string>

#include "runtime/text/codepage.h"

namespace ui::qt {

inline QString to_qt(const std::string& cp1250) { return QString::fromStdString(rt::cp1250_to_utf8(cp1250)); }

inline std::string from_qt(const QString& text) { return rt::utf8_to_cp1250(text.toStdString()); }

// A caption for a widget that reads "&" as the mark of a hot key: the tool's captions
// have no hot key, so every "&" is shown as it is.
inline QString plain_caption(const std::string& cp1250) { return to_qt(cp1250).replace('&', "&&"); }

}  // namespace ui::qt
