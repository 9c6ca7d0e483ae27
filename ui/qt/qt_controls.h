// The Qt widgets behind the picture, the grid and the buttons, and their ports.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>
#include <vector>

#include "ui/core/toolkit.h"

namespace ui::qt {

// What the ports of every control share: the widget, which goes with the port, and
// the focus. The widget is deleted later, from the event loop: a port may go while
// its widget is still handling the event that made it go (an action that ends the
// program through the fatal error report).
class QtControl : public virtual core::ControlPort {
 public:
  explicit QtControl(QWidget* widget) : widget_(widget) {}
  ~QtControl() override {
    if (widget_) widget_->deleteLater();
  }
  QtControl(const QtControl&) = delete;
  QtControl& operator=(const QtControl&) = delete;

  void set_focus() override { widget_->setFocus(Qt::OtherFocusReason); }
  bool has_focus() const override { return widget_->hasFocus(); }
  QWidget* widget() const { return widget_.data(); }

 protected:
  void set_widget(QWidget* widget) { widget_ = widget; }

 private:
  QPointer<QWidget> widget_;  // a child of the window, deleted with it if not before
};

// A bitmap fitted into its area keeping its proportions, at the top-left corner; the
// rest of the area shows the button face.
class PictureBox final : public QWidget {
 public:
  PictureBox(QWidget* parent, QPixmap picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

// The size a picture of `picture` is drawn at inside `area`, keeping its proportions,
// each side rounded toward zero.
QSize fitted_size(QSize picture, QSize area);

// The rows of a GridRows store as the grid shows them. While the grid does not
// repaint, appended rows are taken in later, all at once: a fill of thousands of rows
// then costs one insertion instead of one per row.
class GridModel final : public QAbstractTableModel {
 public:
  GridModel(const core::GridRows& rows, std::vector<QIcon> images, QStringList headers);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void rows_reset();
  void row_appended(bool repainting);
  void row_changed(int index);
  void take_in_appended_rows();

 private:
  const core::GridRows& rows_;
  std::vector<QIcon> images_;
  QStringList headers_;
  int shown_ = 0;  // rows the view knows about
};

// The report-style list: a double click anywhere in the row area runs the action,
// also below the last row (where the press has cleared the selection), and so do Space
// and Enter on the selected row, so the list works from the keyboard alone. The name
// column narrows where the list's width cannot hold it beside the vertical scroll bar,
// so no horizontal bar appears for a strip of pixels.
class GridView final : public QTableView {
 public:
  GridView(QWidget* parent, const GridDefinition& definition, GridModel* model);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void set_up_header(const GridDefinition& definition);
  void fit_name_column();
  Action on_double_click_;
  int name_width_;  // as defined: the widest the name column is made
};

class QtGrid final : public QtControl, public core::GridPort {
 public:
  QtGrid(QWidget* window, const GridDefinition& definition, const core::GridRows& rows);
  // The rows the model shows go with the port, before the view does.
  ~QtGrid() override;

  void rows_reset() override { model_->rows_reset(); }
  void row_appended() override { model_->row_appended(repainting_); }
  void row_changed(int index) override { model_->row_changed(index); }
  void set_repainting(bool on) override;
  bool repainting() const override { return repainting_; }
  int selected() const override;
  void select(int row) override;

  GridView* view() const { return view_; }

 private:
  GridModel* model_;  // owned by the view
  GridView* view_;    // owned by the window
  bool repainting_ = true;
};

class QtButton final : public QtControl, public core::ButtonPort {
 public:
  QtButton(QWidget* window, const ButtonDefinition& definition);
  void show_caption(const std::string& caption) override;
  void show_enabled(bool enabled) override;
};

// A bitmap resource by name: compiled in, else a file of that name in the current
// folder, else a null pixmap (the picture stays blank).
QPixmap resource_bitmap(const std::string& name);

}  // namespace ui::qt
