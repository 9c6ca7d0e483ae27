/*
 * Builds the Qt widgets behind image, grid and button controls, and the ports that drive them. A
 * QtGrid pairs a GridModel, which reads rows straight from the referenced GridRows store and
 * counts how many the view has been told of, with a GridView showing an image column and two text
 * columns. The core calls the port's row methods after changing the store. Clicks and keys run the
 * definitions' actions through run_action.
 */
#include "ui/qt/qt_controls.h"

#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <algorithm>

#include "ui/core/fitting.h"
#include "ui/qt/qt_actions.h"
#include "ui/qt/qt_text.h"

namespace ui::qt {

namespace {

constexpr int image_size = 16;

void place(QWidget* widget, int x, int y, int width, int height) { widget->setGeometry(x, y, width, height); }

QIcon image_icon(const std::string& name) {
  QIcon icon;
  const QPixmap pixmap = resource_bitmap(name);
  // A missing bitmap leaves the icon null, so the row's image cell stays blank.
  if (pixmap.isNull()) return icon;
  // The same pixels in every state: a selected row shows its image as it is, untinted.
  for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
    icon.addPixmap(pixmap, mode);
  }
  return icon;
}

}  // namespace

QPixmap resource_bitmap(const std::string& name) {
  QPixmap pixmap(":/artwork/" + QString::fromStdString(name) + ".png");
  // Fallback: the name is taken as a file path, converted from Windows-1250 bytes to UTF-8 first.
  if (pixmap.isNull()) pixmap.load(QString::fromStdString(rt::cp1250_to_utf8(name)));
  return pixmap;
}

QSize fitted_size(QSize picture, QSize area) {
  const core::PixelSize fitted =
      core::fitted_size({picture.width(), picture.height()}, {area.width(), area.height()});
  return QSize(fitted.width, fitted.height);
}

PictureBox::PictureBox(QWidget* parent, QPixmap picture) : QWidget(parent), picture_(std::move(picture)) {
  setFocusPolicy(Qt::NoFocus);
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The whole area gets the button face first, so the part the fitted picture leaves uncovered is
  // still painted.
  painter.fillRect(rect(), palette().color(QPalette::Button));
  if (picture_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Anchored at the top-left: for example, a 200x100 picture in a 100x100 box is drawn 100x50 at
  // (0,0).
  painter.drawPixmap(QRect(QPoint(0, 0), fitted_size(picture_.size(), size())), picture_);
}

GridModel::GridModel(const core::GridRows& rows, std::vector<QIcon> images, QStringList headers)
    : rows_(rows), images_(std::move(images)), headers_(std::move(headers)) {}

// A flat table: only the invisible root has rows, and only the shown_ rows the view was told of,
// not the store's full size.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant GridModel::data(const QModelIndex& index, int role) const {
  // Rows past shown_ are not yet announced to the view; the second bound guards reads when the
  // store holds fewer rows than shown_.
  if (!index.isValid() || index.row() >= shown_ || static_cast<std::size_t>(index.row()) >= rows_.size()) {
    return QVariant();
  }
  const core::GridRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (index.column() == 0) {
    // Column 0 carries only the image, as DecorationRole; a negative or out-of-range image index
    // shows no image.
    const bool listed = row.image >= 0 && static_cast<std::size_t>(row.image) < images_.size();
    return role == Qt::DecorationRole && listed ? QVariant(images_[static_cast<std::size_t>(row.image)])
                                                : QVariant();
  }
  if (role != Qt::DisplayRole) return QVariant();
  return to_qt(index.column() == 1 ? row.text2 : row.text3);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()) return QVariant();
  if (role == Qt::DisplayRole) return headers_[section];
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void GridModel::rows_reset() {
  beginResetModel();
  shown_ = static_cast<int>(rows_.size());
  endResetModel();
}

void GridModel::row_appended(bool repainting) {
  // With repainting off nothing is announced; set_repainting(true) takes the backlog in with one
  // insertion.
  if (repainting) take_in_appended_rows();
}

void GridModel::row_changed(int index) {
  // Changes to rows the view does not yet know of are dropped here; those rows appear with their
  // current data once they are taken in.
  if (index < shown_) emit dataChanged(this->index(index, 0), this->index(index, 2));
}

void GridModel::take_in_appended_rows() {
  const int total = static_cast<int>(rows_.size());
  // Returns when nothing was appended; for example, shown_ 10 with 13 rows stored inserts rows 10
  // to 12.
  if (total <= shown_) return;
  beginInsertRows(QModelIndex(), shown_, total - 1);
  shown_ = total;
  endInsertRows();
}

GridView::GridView(QWidget* parent, const GridDefinition& definition, GridModel* model)
    : QTableView(parent),
      on_double_click_(definition.on_double_click),
      name_width_(definition.columns[1].width) {
  model->setParent(this);
  setModel(model);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setShowGrid(true);
  setWordWrap(false);
  setTabKeyNavigation(false);  // Tab moves on to the next control, as in a list view
  setIconSize(QSize(image_size, image_size));
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  // The selected row stays highlighted when the grid loses the focus.
  QPalette colours = palette();
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Active, QPalette::Highlight));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   colours.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(colours);
  verticalHeader()->hide();
  // Uniform row heights: the view never measures rows one by one.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row height is the taller of the 16-pixel image plus 3 and the font height plus 4.
  verticalHeader()->setDefaultSectionSize(std::max(image_size + 3, fontMetrics().height() + 4));
  set_up_header(definition);
}

void GridView::set_up_header(const GridDefinition& definition) {
  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(false);  // a click on a header sorts nothing
  header->setSectionsMovable(true);     // dragging moves the column on screen only
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int column = 0; column < 3; ++column) {
    int width = definition.columns[static_cast<std::size_t>(column)].width;
    // The image column is at least 18 pixels wide, whatever the definition says.
    if (column == 0) width = std::max(width, image_size + 2);
    header->resizeSection(column, width);
  }
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base handler runs first, so the selection already reflects the clicked row when the action
  // reads it.
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) run_action(on_double_click_);
}

void GridView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
    QTableView::keyPressEvent(event);
    return;
  }
  // Taken here: the view would only search the rows for a name that begins with a
  // blank. A held key repeats; the mark is switched once per press.
  event->accept();
  if (!event->isAutoRepeat() && selectionModel()->hasSelection()) run_action(on_double_click_);
}

// Also when the vertical scroll bar comes or goes: the viewport's width changes.
void GridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fit_name_column();
}

void GridView::fit_name_column() {
  QHeaderView* header = horizontalHeader();
  // For example, a 400-pixel viewport with columns 0 and 2 at 20 and 100 leaves 280: a defined
  // width of 300 becomes 280, 200 stays 200, and negative room gives 0.
  const int room = viewport()->width() - header->sectionSize(0) - header->sectionSize(2);
  const int fitted = std::max(std::min(name_width_, room), 0);
  if (header->sectionSize(1) != fitted) header->resizeSection(1, fitted);
}

QtGrid::QtGrid(QWidget* window, const GridDefinition& definition, const core::GridRows& rows)
    : QtControl(nullptr), model_(nullptr), view_(nullptr) {
  std::vector<QIcon> images;
  for (const std::string& name : definition.images) images.push_back(image_icon(name));
  QStringList headers;
  for (const GridColumn& column : definition.columns) headers << to_qt(column.header);
  model_ = new GridModel(rows, std::move(images), headers);
  view_ = new GridView(window, definition, model_);
  set_widget(view_);
  place(view_, definition.column, definition.row, definition.width, definition.height);
}

QtGrid::~QtGrid() {
  // widget() turns null once the view has been deleted, and only then is view_ left alone.
  if (widget() != nullptr) view_->setModel(nullptr);
}

void QtGrid::set_repainting(bool on) {
  repainting_ = on;
  // Before updates come back on, the rows appended while they were off are announced in a single
  // insertion.
  if (on) model_->take_in_appended_rows();
  view_->setUpdatesEnabled(on);
}

int QtGrid::selected() const {
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  // Rows count from 1 here; 0 means nothing is selected.
  return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void QtGrid::select(int row) {
  // Any row outside 1 to the shown row count, 0 included, clears the selection.
  if (row >= 1 && row <= model_->rowCount()) {
    view_->selectRow(row - 1);
  } else {
    view_->clearSelection();
  }
}

QtButton::QtButton(QWidget* window, const ButtonDefinition& definition)
    : QtControl(new QPushButton(plain_caption(definition.caption), window)) {
  auto* button = static_cast<QPushButton*>(widget());
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  place(button, definition.column, definition.row, definition.width, definition.height);
  QObject::connect(button, &QPushButton::clicked, button,
                   [action = definition.on_click] { run_action(action); });
}

void QtButton::show_caption(const std::string& caption) {
  static_cast<QPushButton*>(widget())->setText(plain_caption(caption));
}

void QtButton::show_enabled(bool enabled) { widget()->setEnabled(enabled); }

}  // namespace ui::qt
