// Every text of the tool reaches the screen as the letters its source writes: each line
// of the texts' one table (app/texts.cpp), converted to Windows-1250 there, through a
// real Qt box, which converts the bytes as every widget does.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "app/texts.h"
#include "ui/memory_toolkit.h"
#include "ui/qt_toolkit.h"
#include "ui/ui.h"

namespace {

// The text of the next message box that opens, which is then closed.
QString text_of_next_box(const std::string& cp1250) {
  QString shown;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    timer.stop();
    shown = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  timer.start(5);
  ui::MSGINFO(rt::Value(cp1250));
  return shown;
}

class ShownTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::qt::install(); }
  void TearDown() override { ui::memory::install({}); }
};

TEST_F(ShownTextTest, EveryTextShowsTheLettersWritten) {
  for (const delvoka::WrittenText& text : delvoka::written_texts()) {
    EXPECT_EQ(text_of_next_box(delvoka::texts().*text.text).toStdString(), text.utf8);
  }
}

// With as many lines as Texts has members (the table's own check), every member has its line.
TEST(WrittenTexts, EachMemberHasOneLine) {
  const auto all = delvoka::written_texts();
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i].text, all[j].text) << all[i].utf8;
  }
}

}  // namespace
