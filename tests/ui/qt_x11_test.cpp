// The Qt boxes on a real X server (the test run's Xvfb): the name a window manager is
// given for each, which it shows in the box's title bar.
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "tests/ui/ui_fixture.h"
#include "ui/memory_toolkit.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

namespace {

// The atom is interned by name. Passing 0 for only_if_exists creates it if needed, and the request
// blocks for the reply.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr);
  // A failed request gives XCB_ATOM_NONE. The reply is released with free, as xcb replies are.
  const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return found;
}

// The window's _NET_WM_NAME as the X server holds it.
std::string window_manager_name(QWidget& window) {
  // The connection is Qt's own, taken from its X11 native interface.
  xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  // The request reads up to 1024 32-bit units of the property, asking for the UTF8_STRING type
  // without deleting it.
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()),
                       atom(connection, "_NET_WM_NAME"), atom(connection, "UTF8_STRING"), 0, 1024);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  // A missing reply becomes a readable placeholder, so the test fails with a clear value.
  if (reply == nullptr) return "<no reply>";
  std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  return name;
}

// Reads the name of the next modal box once it is shown, then closes it with OK or No.
void when_a_box_opens(std::string& name) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, &name] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The tick also waits until the box is visible, not merely modal, before reading its name.
    if (box == nullptr || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    // Processing events lets the shown box's pending work run before the property is read.
    QApplication::processEvents();
    name = window_manager_name(*box);
    // OK closes the boxes that have it, and No closes the Yes/No box.
    QAbstractButton* close =
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(QMessageBox::No);
    close->click();
  });
  timer->start();
}

struct ShownBox {
  const char* kind;
  std::function<void()> show;
  const char* name;
};

// Tests are printed by the box kind alone.
void PrintTo(const ShownBox& box, std::ostream* out) { *out << box.kind; }

class QtBoxOnX11Test : public testing::TestWithParam<ShownBox> {
 protected:
  void SetUp() override {
    ui::qt::install();
    // The test stops here unless Qt is running on X11.
    ASSERT_NE(qGuiApp->nativeInterface<QNativeInterface::QX11Application>(), nullptr) << "not on X11";
    ui_testing::define_main_window();
  }
  void TearDown() override { ui::memory::install({}); }
};

TEST_P(QtBoxOnX11Test, TheWindowManagerIsGivenTheBoxsOwnTitle) {
  // The placeholder stays if no box was seen, which fails the comparison.
  std::string name = "<not shown>";
  when_a_box_opens(name);
  GetParam().show();
  EXPECT_EQ(name, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, QtBoxOnX11Test,
    testing::Values(ShownBox{"YesNo", [] { ui::MSGYESNO(rt::Value("Nastaviti?")); }, ""},
                    ShownBox{"Plain", [] { ui::MSGBOX(rt::Value("Ne")); }, ""},
                    ShownBox{"Titled", [] { ui::MSGSTOP(rt::Value("x"), {.title = "Program Error"}); },
                             "Program Error"}),
    [](const auto& info) { return std::string(info.param.kind); });

}  // namespace
