// Draws the tool's artwork: the banner "zef", the grid images "ne" and "da" (each also
// at twice the size, "zef_2x", "ne_2x", "da_2x") and the icon "app" in five sizes. The
// PNG files are the drawings; the Windows build takes the same pixels in the forms
// Windows resources need: 24-bit bitmaps (.bmp) and one icon file (.ico). Everything is
// committed beside this program, and a test holds the .bmp and .ico files to the PNG
// files pixel for pixel; run it to draw them again:
//
//   build/ui/draw_resources resources
//
// Texts use DejaVu Sans (fonts-dejavu-core), so the same font gives the same pixels.
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

const QColor light_grey(235, 233, 237);  // the grid images' square
const QColor check_green(25, 205, 0);
const QColor bin_square(52, 56, 62);  // dark grey behind the white bin
const QColor banner_back(247, 247, 245);
const QColor banner_line(140, 18, 24);  // thin dark red along the bottom
const QColor word_grey(128, 130, 134);
const QColor logo_blue(28, 78, 138);

// A white waste bin inside `box`: a lid with its handle, and a tapering body with ribs.
void draw_bin(QPainter& painter, const QRectF& box) {
  const qreal w = box.width(), h = box.height();
  const QPointF at = box.topLeft();
  auto point = [&](qreal x, qreal y) { return at + QPointF(x * w, y * h); };
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(point(0.40, 0.06), point(0.60, 0.20)), 0.04 * w, 0.04 * w);
  painter.drawRect(QRectF(point(0.14, 0.16), point(0.86, 0.25)));
  QPainterPath body;
  body.moveTo(point(0.20, 0.29));
  body.lineTo(point(0.80, 0.29));
  body.lineTo(point(0.73, 0.94));
  body.lineTo(point(0.27, 0.94));
  body.closeSubpath();
  painter.drawPath(body);
  if (w < 20) return;  // ribs would only blur a small bin
  painter.setBrush(bin_square);
  for (qreal x : {0.35, 0.475, 0.60}) painter.drawRect(QRectF(point(x, 0.38), point(x + 0.05, 0.85)));
}

void draw_bin_square(QPainter& painter, const QRectF& square) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(bin_square);
  const qreal radius = square.width() * 0.2;
  painter.drawRoundedRect(square, radius, radius);
  const qreal margin = square.width() * 0.18;
  draw_bin(painter, square.adjusted(margin, margin, -margin, -margin));
}

QImage rgb_image(int width, int height, const QColor& fill) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(fill);
  return image;
}

// At 16 pixels the bin is set on whole pixels, so that its edges stay sharp.
void draw_small_bin(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRect(6, 2, 4, 2);
  painter.drawRect(3, 4, 10, 2);
  painter.drawPolygon(QPolygon({QPoint(4, 7), QPoint(12, 7), QPoint(11, 14), QPoint(5, 14)}));
}

QImage draw_icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  if (size > 16) {
    draw_bin_square(painter, QRectF(0, 0, size, size));
    return image;
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(bin_square);
  painter.drawRoundedRect(QRectF(0, 0, size, size), 3, 3);
  draw_small_bin(painter);
  return image;
}

// The grid's mark images at 16 x 16 times `scale`: an empty square, and one checked.
QImage draw_no_mark(int scale) { return rgb_image(16 * scale, 16 * scale, light_grey); }

QImage draw_check(int scale) {
  QImage image = draw_no_mark(scale);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  painter.setPen(QPen(check_green, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({QPointF(3.2, 8.4), QPointF(6.6, 11.8), QPointF(12.8, 4.2)}));
  return image;
}

// The company's mark: a blue disc with three ledger lines, and its name beneath.
void draw_logo(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(logo_blue);
  painter.drawEllipse(QRectF(10, 6, 34, 34));
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i)
    painter.drawLine(QPointF(18, 16 + 7 * i), QPointF(36 - 5 * (i % 2), 16 + 7 * i));
  QFont small("DejaVu Sans");
  small.setPixelSize(8);
  small.setBold(true);
  painter.setFont(small);
  painter.setPen(logo_blue);
  painter.drawText(QRectF(0, 41, 54, 10), Qt::AlignHCenter | Qt::AlignTop, "DELVOKA");
}

// 408 x 54 times `scale`. Only the first 394 of the 408 show in the window's client
// area, so everything that matters lies left of that.
QImage draw_banner(int scale) {
  QImage image = rgb_image(408 * scale, 54 * scale, banner_back);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  draw_logo(painter);
  QFont word("DejaVu Sans");
  word.setPixelSize(28);
  word.setBold(true);
  painter.setFont(word);
  painter.setPen(word_grey);
  painter.drawText(QRectF(66, 4, 250, 42), Qt::AlignLeft | Qt::AlignVCenter, "Brisanje");
  draw_bin_square(painter, QRectF(340, 5, 40, 40));
  painter.setPen(Qt::NoPen);
  painter.setBrush(banner_line);
  painter.drawRect(QRectF(0, 51, 408, 2));
  return image;
}

QByteArray png_bytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void put16(QByteArray& out, int value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>((value >> 8) & 0xFF));
}

void put32(QByteArray& out, qint64 value) {
  put16(out, static_cast<int>(value & 0xFFFF));
  put16(out, static_cast<int>((value >> 16) & 0xFFFF));
}

// An icon file with one PNG-compressed image per size (read by Windows Vista and later).
QByteArray ico_bytes(const std::vector<QImage>& images) {
  QByteArray out;
  put16(out, 0);  // reserved
  put16(out, 1);  // icon
  put16(out, static_cast<int>(images.size()));
  std::vector<QByteArray> payloads;
  for (const QImage& image : images) payloads.push_back(png_bytes(image));
  qint64 offset = 6 + 16 * static_cast<qint64>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = images[i].width();
    out.append(static_cast<char>(size >= 256 ? 0 : size));
    out.append(static_cast<char>(size >= 256 ? 0 : size));
    out.append('\0');  // no palette
    out.append('\0');
    put16(out, 1);   // colour planes
    put16(out, 32);  // bits per pixel
    put32(out, payloads[i].size());
    put32(out, offset);
    offset += payloads[i].size();
  }
  for (const QByteArray& payload : payloads) out.append(payload);
  return out;
}

// A 24-bit bitmap file, rows bottom-up and padded to four bytes, as Windows takes it
// for a bitmap resource.
QByteArray bmp_bytes(const QImage& drawn) {
  const QImage image = drawn.convertToFormat(QImage::Format_RGB888);
  const int row_bytes = (image.width() * 3 + 3) / 4 * 4;
  const qint64 pixel_bytes = static_cast<qint64>(row_bytes) * image.height();
  QByteArray out("BM");
  put32(out, 14 + 40 + pixel_bytes);
  put32(out, 0);        // reserved
  put32(out, 14 + 40);  // the pixels follow the two headers
  put32(out, 40);
  put32(out, image.width());
  put32(out, image.height());  // positive: bottom-up
  put16(out, 1);               // colour planes
  put16(out, 24);
  put32(out, 0);  // uncompressed
  put32(out, pixel_bytes);
  put32(out, 2835);  // 72 dots per inch, in dots per metre
  put32(out, 2835);
  put32(out, 0);  // no palette
  put32(out, 0);
  for (int y = image.height() - 1; y >= 0; --y) {
    const uchar* line = image.constScanLine(y);
    QByteArray row(row_bytes, '\0');
    for (int x = 0; x < image.width(); ++x) {  // blue, green, red
      row[3 * x] = static_cast<char>(line[3 * x + 2]);
      row[3 * x + 1] = static_cast<char>(line[3 * x + 1]);
      row[3 * x + 2] = static_cast<char>(line[3 * x]);
    }
    out.append(row);
  }
  return out;
}

bool write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// A drawing as PNG and, for the Windows resources, as a bitmap.
bool write_picture(const QString& folder, const QString& name, const QImage& image) {
  const bool png = write(folder + name + ".png", png_bytes(image));
  return write(folder + name + ".bmp", bmp_bytes(image)) && png;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RESOURCE-FOLDER\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + "/";
  bool ok = true;
  // Twice the size for the Windows window on displays of more than 100 %, which takes
  // the nearer of the two and scales it to the exact size.
  for (const auto& [suffix, scale] : {std::pair{"", 1}, std::pair{"_2x", 2}}) {
    ok = write_picture(folder, QString("zef") + suffix, draw_banner(scale)) && ok;
    ok = write_picture(folder, QString("ne") + suffix, draw_no_mark(scale)) && ok;
    ok = write_picture(folder, QString("da") + suffix, draw_check(scale)) && ok;
  }
  std::vector<QImage> icons;
  for (int size : {16, 32, 48, 128, 256}) {
    icons.push_back(draw_icon(size));
    ok = write(folder + QString("app-%1.png").arg(size), png_bytes(icons.back())) && ok;
  }
  ok = write(folder + "app.ico", ico_bytes(icons)) && ok;
  return ok ? 0 : 1;
}
