// The Qt window itself, beyond what the window contract holds every toolkit to
// (window_contract_test.cpp): its frame and client area, focus and default buttons, the
// grid's settings and columns, the artwork, a NUL byte through the grid, and the rows'
// one height in a large grid.
#include "ui/qt/qt_window.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include "tests/support/child.h"
#include "tests/support/qt_access.h"
#include "tests/support/seams.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_fixture.h"
#include "ui/core/registry.h"
#include "ui/memory_toolkit.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_text.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

namespace {

using ui_testing::client_row;
using ui_testing::cp;

class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::qt::install();
    ui_testing::define_main_window();
  }
  void TearDown() override { ui::memory::install({}); }

  QWidget* window() { return ui::qt::window_widget("Win1"); }
  QWidget* control(const char* name) { return ui::qt::control_widget("Win1", name); }
  QTableView* grid() { return static_cast<QTableView*>(control("Klijenti")); }
  QPushButton* button(const char* name) { return static_cast<QPushButton*>(control(name)); }
  void show() {
    window()->show();
    QApplication::processEvents();
  }
  void add(long long mark, const std::string& name, const std::string& number) {
    ui::DOMETHOD("Win1", "Klijenti", "additem", client_row(mark, name, number));
  }
  QString cell(int row, int column, int role = Qt::DisplayRole) {
    return grid()->model()->index(row, column).data(role).toString();
  }
};

TEST_F(QtWindowTest, ClientAreaIsThatOfAFixedBorderWindowOf400By480) {
  show();
  EXPECT_EQ(window()->size(), QSize(394, 455));
  EXPECT_EQ(window()->minimumSize(), window()->maximumSize()) << "the operator cannot resize it";
  const Qt::WindowFlags flags = window()->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(window()->windowTitle(), "Brisanje klijenata v1.1");
  EXPECT_FALSE(window()->windowIcon().isNull());
  EXPECT_EQ(window()->windowIcon().availableSizes().size(), 4);
  EXPECT_EQ(window()->palette().color(QPalette::Window), window()->palette().color(QPalette::Button));
}

TEST_F(QtWindowTest, AReportedFrameIsTakenOffTheOuterSize) {
  const QSize content(382, 434);
  EXPECT_EQ(ui::qt::client_size({400, 480}, {}, content), QSize(394, 455));
  EXPECT_EQ(ui::qt::client_size({400, 480}, {2, 2, 2, 2}, content), QSize(394, 455)) << "no caption bar";
  EXPECT_EQ(ui::qt::client_size({400, 480}, {4, 28, 4, 4}, content), QSize(392, 448));
  EXPECT_EQ(ui::qt::client_size({400, 480}, {10, 60, 10, 10}, content), QSize(382, 434))
      << "a thick frame never hides the buttons";
}

// Where the controls sit, their tab order and captions: the window contract.
TEST_F(QtWindowTest, ThePictureTakesNoFocusAndNoButtonIsDefault) {
  EXPECT_EQ(control("img1")->focusPolicy(), Qt::NoFocus);
  for (const char* name : {"Btn1", "Btn2"}) {
    EXPECT_FALSE(button(name)->isDefault()) << name;
    EXPECT_FALSE(button(name)->autoDefault()) << name;
  }
}

TEST_F(QtWindowTest, GridIsAReportWithThreeColumnsAndWholeRowSingleSelection) {
  QHeaderView* header = grid()->horizontalHeader();
  EXPECT_EQ(grid()->model()->headerData(0, Qt::Horizontal).toString(), "Brisati");
  EXPECT_EQ(grid()->model()->headerData(1, Qt::Horizontal).toString(), "Klijent");
  EXPECT_EQ(grid()->model()->headerData(2, Qt::Horizontal).toString(), "Broj");
  EXPECT_EQ(header->sectionSize(0), 50);
  EXPECT_EQ(header->sectionSize(1), 260);
  EXPECT_EQ(header->sectionSize(2), 40);
  EXPECT_TRUE(header->sectionsMovable());
  EXPECT_FALSE(grid()->isSortingEnabled());
  EXPECT_TRUE(grid()->showGrid());
  EXPECT_EQ(grid()->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(grid()->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(grid()->palette().color(QPalette::Inactive, QPalette::Highlight),
            grid()->palette().color(QPalette::Active, QPalette::Highlight));
}

// With enough rows for the vertical scroll bar, the name column gives up what the bar
// takes of the 16 pixels the three columns leave: the columns fit the list and no
// horizontal bar appears. Without the bar the column is as defined. The bar is as wide
// as Windows draws it at 150 % (Qt's own style leaves the columns room).
TEST_F(QtWindowTest, TheColumnsFitBesideTheVerticalScrollBar) {
  grid()->setStyleSheet("QScrollBar:vertical { width: 26px; }");
  show();
  for (int i = 1; i <= 60; ++i) add(0, "Klijent " + std::to_string(i), std::to_string(i));
  // The view lays its rows out from the event loop, a little later.
  for (int pass = 0; pass < 100 && !grid()->verticalScrollBar()->isVisible(); ++pass) QTest::qWait(10);
  QHeaderView* header = grid()->horizontalHeader();
  ASSERT_TRUE(grid()->verticalScrollBar()->isVisible());
  EXPECT_FALSE(grid()->horizontalScrollBar()->isVisible());
  EXPECT_LE(header->length(), grid()->viewport()->width());
  EXPECT_EQ(header->sectionSize(1), grid()->viewport()->width() - 90);

  ui::DOMETHOD("Win1", "Klijenti", "deleteallitems");
  add(0, "Prvi", "1");
  for (int pass = 0; pass < 100 && grid()->verticalScrollBar()->isVisible(); ++pass) QTest::qWait(10);
  EXPECT_FALSE(grid()->verticalScrollBar()->isVisible());
  EXPECT_FALSE(grid()->horizontalScrollBar()->isVisible());
  EXPECT_EQ(header->sectionSize(1), 260);
}

TEST_F(QtWindowTest, ClickingAHeaderLeavesTheRowOrderAndTheSelection) {
  show();
  add(0, "B", "2");
  add(1, "A", "1");
  const QHeaderView* header = grid()->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(1) + 20, 5));
  EXPECT_EQ(cell(0, 1), "B");
  EXPECT_EQ(ui::GETPROPERTY("Win1", "Klijenti", "value"), rt::Value(0));
  EXPECT_EQ(ui::GETPROPERTY("Win1", "Klijenti", "item", rt::Value(2)), client_row(1, "A", "1"));
}

// The marks' pictures, the texts' letters and the captions: the window contract.
TEST_F(QtWindowTest, ASelectedRowShowsItsPictureUntinted) {
  const QImage da(":/artwork/da.png");
  add(1, "Marked", "1");
  const QIcon icon = grid()->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
  EXPECT_EQ(icon.pixmap(16, 16, QIcon::Selected).toImage().convertToFormat(da.format()), da);
}

// The contract's texts are without NUL, which only the Qt grid carries.
TEST_F(QtWindowTest, EvenANulByteOfANameComesBackFromTheGrid) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  add(0, every_byte, "1");
  EXPECT_EQ(cell(0, 1).size(), 256);
  EXPECT_EQ(ui::qt::from_qt(cell(0, 1)), every_byte);
}

TEST_F(QtWindowTest, BannerIsFittedAndTheLastLineShowsTheButtonFace) {
  show();
  const QImage picture = control("img1")->grab().toImage();
  ASSERT_EQ(picture.size(), QSize(407, 54));
  EXPECT_EQ(ui::qt::fitted_size({408, 54}, {407, 54}), QSize(407, 53));
  const QColor face = control("img1")->palette().color(QPalette::Button);
  for (int x = 0; x < 407; x += 50) EXPECT_EQ(picture.pixelColor(x, 53), face) << x;
  const QImage banner(":/artwork/zef.png");
  EXPECT_EQ(picture.pixelColor(200, 2), banner.pixelColor(200, 2)) << "the banner's light background";
  EXPECT_GT(picture.pixelColor(200, 51).red(), 100) << "the dark red line along the bottom";
}

// The rows taken in at once and the fill of a large grid: the window contract.
TEST_F(QtWindowTest, WhileNotRepaintingTheViewIsNotUpdated) {
  ui::DOMETHOD("Win1", "Klijenti", "disableupdate");
  EXPECT_FALSE(grid()->updatesEnabled());
  ui::DOMETHOD("Win1", "Klijenti", "enableupdate");
  EXPECT_TRUE(grid()->updatesEnabled());
}

TEST_F(QtWindowTest, TenThousandRowsShareOneHeight) {
  ui::DOMETHOD("Win1", "Klijenti", "disableupdate");
  for (int i = 1; i <= 10000; ++i) add(i % 3 == 0, "Klijent " + std::to_string(i), std::to_string(i));
  ui::DOMETHOD("Win1", "Klijenti", "enableupdate");
  ASSERT_EQ(grid()->model()->rowCount(), 10000);
  EXPECT_EQ(grid()->verticalHeader()->sectionSize(0), grid()->verticalHeader()->sectionSize(9999));
}

}  // namespace

namespace {

// Pixels of about the check mark's green in a part of a picture.
int green_pixels(const QImage& picture, QRect part) {
  int count = 0;
  for (int y = part.top(); y <= part.bottom(); ++y) {
    for (int x = part.left(); x <= part.right(); ++x) {
      const QColor colour = picture.pixelColor(x, y);
      if (colour.red() < 90 && colour.green() > 170 && colour.blue() < 90) ++count;
    }
  }
  return count;
}

TEST(ScreenshotTool, SavesTheClientAreaWithMarkedRows) {
  testing_support::TempDir folder;
  const std::string path = folder / "window.png";
  testing_support::ChildProcess tool({UI_SCREENSHOT, path}, {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_EQ(tool.wait(), 0);
  const QImage picture(QString::fromStdString(path));
  ASSERT_EQ(picture.size(), QSize(394, 455));
  EXPECT_GT(green_pixels(picture, QRect(12, 90, 48, 300)), 40) << "marked rows show the check";
  EXPECT_EQ(green_pixels(picture, QRect(70, 90, 300, 300)), 0) << "no check beside the first column";
  const QColor line = picture.pixelColor(100, 51);
  EXPECT_GT(line.red(), 2 * line.green()) << "the banner's dark red line";
}

}  // namespace

namespace {

// As the fatal error report ends the program from inside a double click: the windows
// are released (their widgets go while the event is still being handled) and the
// process ends, which a test observes as an exception. It must come out of "Activate"
// and nowhere else.
TEST(QtActions, AProcessEndInsideADoubleClickComesOutOfActivate) {
  testing_support::SeamPlatform seams;
  os::ScopedPlatform in_force(seams);
  ui::qt::install();
  bool after_the_end = false;
  ui_testing::define_main_window(
      {.on_init =
           [] {
             QTimer::singleShot(0, [] {
               QWidget* rows =
                   static_cast<QTableView*>(ui::qt::control_widget("Win1", "Klijenti"))->viewport();
               QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(40, 40));
               QTest::mouseDClick(rows, Qt::LeftButton, {}, QPoint(40, 40));
             });
           },
       .on_double_click =
           [&] {
             ui::core::release_all_windows();
             ui::EXITPROCESS();
             after_the_end = true;
           }});
  EXPECT_THROW(ui::DOMETHOD("Win1", "Activate"), testing_support::ProcessEnded);
  EXPECT_FALSE(after_the_end);
  EXPECT_EQ(ui::qt::window_widget("Win1"), nullptr) << "released";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ui::memory::install({});
}

}  // namespace

namespace {

// The artwork compiled into the program keeps the sizes, colour depths and meanings
// the window relies on.
TEST(Artwork, SizesColoursAndMeanings) {
  const QImage banner(":/artwork/zef.png"), ne(":/artwork/ne.png"), da(":/artwork/da.png");
  EXPECT_EQ(banner.size(), QSize(408, 54));
  EXPECT_FALSE(banner.hasAlphaChannel());
  EXPECT_GT(banner.pixelColor(200, 20).lightness(), 230) << "light background";
  EXPECT_LT(banner.pixelColor(343, 25).lightness(), 80)
      << "the dark square of the bin, inside the client area";
  const QColor line = banner.pixelColor(200, 52);
  EXPECT_TRUE(line.red() > 100 && line.green() < 60 && line.blue() < 60)
      << "thin dark red line along the bottom";
  const QColor grey(235, 233, 237);
  for (const QImage* image : {&ne, &da}) {
    EXPECT_EQ(image->size(), QSize(16, 16));
    EXPECT_FALSE(image->hasAlphaChannel()) << "drawn as they are, no transparent colour";
    EXPECT_EQ(image->pixelColor(0, 0), grey);
    EXPECT_EQ(image->pixelColor(15, 15), grey);
  }
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(ne.pixelColor(x, y), grey) << "a plain square";
  }
  EXPECT_EQ(da.pixelColor(6, 11), QColor(25, 205, 0)) << "the check's stroke";
  for (int size : {16, 32, 48, 128}) {
    const QImage icon(QString(":/artwork/app-%1.png").arg(size));
    EXPECT_EQ(icon.size(), QSize(size, size));
    EXPECT_TRUE(icon.hasAlphaChannel()) << "32-bit colour";
    EXPECT_LT(qAlpha(icon.pixel(0, 0)), 32) << "rounded corner";
    EXPECT_GT(icon.pixelColor(size / 2, size * 31 / 100).lightness(), 200) << "the white bin's lid";
    EXPECT_LT(icon.pixelColor(size / 2, size / 20 + 1).lightness(), 80) << "on dark grey";
  }
}

}  // namespace
