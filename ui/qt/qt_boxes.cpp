/*
 * Implements the box responder with Qt dialogs: message boxes, a wait box that polls a callback on
 * a timer, and a file chooser. Each one runs its own modal exec() loop under box_owner().
 * Afterwards it rethrows any exception an action kept while that loop ran, so an error raised
 * inside a dialog reaches the caller of show, wait or choose_file. Only a yes/no box is built
 * non-closable, so that only its buttons end it.
 */
#include "ui/qt/qt_boxes.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "ui/qt/qt_actions.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/qt_title.h"
#include "ui/qt/qt_window.h"

namespace ui::qt {

namespace {

// The active window comes first; with none active, the first visible MainWindow among the
// top-level widgets; otherwise the box has no owner.
QWidget* box_owner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (dynamic_cast<MainWindow*>(window) != nullptr && window->isVisible()) return window;
  }
  return nullptr;
}

QMessageBox::Icon box_icon(BoxKind kind) {
  switch (kind) {
    case BoxKind::info:
      return QMessageBox::Information;
    case BoxKind::stop:
      return QMessageBox::Critical;
    case BoxKind::exclamation:
      return QMessageBox::Warning;
    case BoxKind::yes_no:
      return QMessageBox::Question;
    case BoxKind::plain:
    case BoxKind::wait:
      break;
  }
  return QMessageBox::NoIcon;
}

void set_modality(QWidget& box, const BoxRequest& request) {
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlag(Qt::WindowStaysOnTopHint, request.topmost);
}

// A message box that, when asked, can be left only through one of its buttons.
class ToolMessageBox final : public QMessageBox {
 public:
  ToolMessageBox(QWidget* owner, bool closable) : QMessageBox(owner), closable_(closable) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Escape is swallowed here rather than passed on, because QMessageBox would otherwise treat it
    // as a press of its escape button.
    if (!closable_ && event->matches(QKeySequence::Cancel)) return event->accept();
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (!closable_) return event->ignore();
    QMessageBox::closeEvent(event);
  }
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    // After the base show the native window exists, so an untitled box's window-manager name can
    // be emptied now.
    clear_shown_title(*this);
  }

 private:
  bool closable_;
};

class WaitDialog final : public QDialog {
 public:
  WaitDialog(QWidget* owner, const BoxRequest& box, const std::function<bool()>& poll)
      : QDialog(owner), poll_(poll) {
    setWindowTitle(to_qt(box.title));
    auto* text = new QLabel(to_qt(box.text), this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto* button = new QPushButton(plain_caption(box.button), this);
    button->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    // Single-shot and restarted after each poll, so a slow poll never has timer ticks piling up
    // behind it.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { poll_once(); });
    timer_.start(QtBoxes::poll_interval_ms);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    clear_shown_title(*this);
  }

 private:
  void poll_once() {
    bool done = false;
    run_action([&] { done = poll_(); });
    // A kept exception closes the box as rejected, and QtBoxes::wait then rethrows it.
    if (exception_pending()) return reject();
    if (done) return accept();
    timer_.start(QtBoxes::poll_interval_ms);
  }

  // A reference: the poll function must outlive the dialog, which holds because wait keeps its
  // poll argument for the whole exec.
  const std::function<bool()>& poll_;
  QTimer timer_;
};

}  // namespace

BoxAnswer QtBoxes::show(const BoxRequest& box) {
  const bool yes_no = box.kind == BoxKind::yes_no;
  ToolMessageBox dialog(box_owner(), !yes_no);
  dialog.setWindowTitle(to_qt(box.title));
  dialog.setIcon(box_icon(box.kind));
  dialog.setTextFormat(Qt::PlainText);
  dialog.setText(to_qt(box.text));
  set_modality(dialog, box);
  QAbstractButton* yes = nullptr;
  if (yes_no) {
    yes = dialog.addButton(QMessageBox::Yes);
    QPushButton* no = dialog.addButton(QMessageBox::No);
    dialog.setDefaultButton(box.default_no ? no : static_cast<QPushButton*>(yes));
  } else {
    dialog.setDefaultButton(dialog.addButton(QMessageBox::Ok));
  }
  dialog.exec();
  rethrow_pending();
  if (!yes_no) return BoxAnswer::ok;
  // Any way out other than Yes counts as No, and since Escape and the close button are blocked,
  // that way out is the No button.
  return dialog.clickedButton() == yes ? BoxAnswer::yes : BoxAnswer::no;
}

bool QtBoxes::wait(const BoxRequest& box, const std::function<bool()>& poll) {
  WaitDialog dialog(box_owner(), box, poll);
  set_modality(dialog, box);
  const bool done = dialog.exec() == QDialog::Accepted;
  rethrow_pending();
  return done;
}

std::optional<std::string> QtBoxes::choose_file(const FileChoice& choice) {
  // For example, filter_name "Texts" and pattern "*.txt" give "Texts (*.txt)", the name-filter
  // form that QFileDialog parses.
  const QString filter = to_qt(choice.filter_name) + " (" + QString::fromStdString(choice.pattern) + ")";
  QFileDialog dialog(box_owner(), to_qt(choice.title), QFile::decodeName(choice.folder.c_str()), filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setWindowModality(Qt::ApplicationModal);
  // A cancelled dialog and an accepted one with no file both give nullopt.
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  rethrow_pending();
  if (!chosen) return std::nullopt;
  // POSIX names are the system's bytes, which Qt decodes as the locale does.
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

}  // namespace ui::qt
