/*
 * Empties the window-manager name of an untitled window on X11 by writing a zero-length UTF-8
 * _NET_WM_NAME property through Qt's own xcb connection.
 */
#include "ui/qt/qt_title.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>
#include <cstdlib>
#include <cstring>

namespace ui::qt {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  // only_if_exists is 0, so the server creates the atom when it is absent; xcb allocates the reply
  // with malloc, and it is freed here.
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t found = reply->atom;
  std::free(reply);
  return found;
}

}  // namespace

void clear_shown_title(QWidget& window) {
  // A window with a title keeps the name that Qt gave it.
  if (!window.windowTitle().isEmpty()) return;
  // Other platforms may answer for X11 without a connection to a server (offscreen).
  if (QGuiApplication::platformName() != "xcb") return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const xcb_atom_t name = atom(connection, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
  if (name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
  // Replace mode with format 8 and zero length leaves the property present but empty.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), name,
                      utf8, 8, 0, nullptr);
  xcb_flush(connection);
}

}  // namespace ui::qt
