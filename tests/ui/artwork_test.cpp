// The Windows build's artwork is the Qt build's: the bitmaps and the icon file beside
// the PNG drawings hold the same pixels, so that both windows show one set of pictures.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <cstdlib>
#include <iterator>

namespace {

QString artwork(const char* file) { return QString(ARTWORK_FOLDER "/") + file; }

QImage opaque(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The mean difference of two pictures of one size over their colour channels, 0 to 255.
double mean_difference(const QImage& first, const QImage& second) {
  double sum = 0;
  for (int y = 0; y < first.height(); ++y) {
    for (int x = 0; x < first.width(); ++x) {
      const QRgb a = first.pixel(x, y), b = second.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  }
  return sum / (3.0 * first.width() * first.height());
}

TEST(WindowsArtwork, EachBitmapHoldsThePixelsOfItsDrawing) {
  for (const char* name : {"zef", "ne", "da", "zef_2x", "ne_2x", "da_2x"}) {
    const QImage drawn(artwork((std::string(name) + ".png").c_str()));
    const QImage bitmap(artwork((std::string(name) + ".bmp").c_str()), "BMP");
    ASSERT_FALSE(bitmap.isNull()) << name;
    EXPECT_EQ(bitmap.depth(), 32) << name << ": Qt reads 24-bit bitmaps as 32-bit images";
    EXPECT_EQ(opaque(bitmap), opaque(drawn)) << name;
  }
}

// The Windows window takes the double-size drawing above 100 % and scales it to the
// exact size: it must be the same picture at twice the size, not another one.
TEST(WindowsArtwork, EachDoubleSizeDrawingIsItsPictureAtTwiceTheSize) {
  for (const char* name : {"zef", "ne", "da"}) {
    const QImage single(artwork((std::string(name) + ".png").c_str()));
    const QImage twice(artwork((std::string(name) + "_2x.png").c_str()));
    ASSERT_FALSE(single.isNull() || twice.isNull()) << name;
    EXPECT_EQ(twice.size(), single.size() * 2) << name;
    const QImage halved = twice.scaled(single.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(mean_difference(opaque(halved), opaque(single)), 4.0) << name;
  }
}

int little16(const QByteArray& bytes, qsizetype at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

qint64 little32(const QByteArray& bytes, qsizetype at) {
  return little16(bytes, at) | qint64(little16(bytes, at + 2)) << 16;
}

// Windows reads a 256 px image only PNG-compressed, and from an entry whose width and
// height bytes are 0.
TEST(WindowsArtwork, TheIconFileHoldsEveryDrawnSize) {
  QFile file(artwork("app.ico"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_GE(bytes.size(), 6);
  EXPECT_EQ(little16(bytes, 2), 1) << "an icon, not a cursor";
  const int sizes[] = {16, 32, 48, 128, 256};
  const int count = little16(bytes, 4);
  ASSERT_EQ(count, static_cast<int>(std::size(sizes)));
  ASSERT_GE(bytes.size(), 6 + 16 * count);
  for (int i = 0; i < count; ++i) {
    const qsizetype entry = 6 + 16 * i;
    const qint64 length = little32(bytes, entry + 8), offset = little32(bytes, entry + 12);
    ASSERT_LE(offset + length, bytes.size()) << i;
    const QImage image = QImage::fromData(bytes.mid(offset, length));
    const QImage drawn(artwork(("app-" + std::to_string(sizes[i]) + ".png").c_str()));
    EXPECT_EQ(little16(bytes, entry + 6), 32) << sizes[i] << ": 32-bit colour";
    const int size_byte = sizes[i] % 256;
    EXPECT_EQ(static_cast<unsigned char>(bytes[entry]), size_byte) << sizes[i] << ": width";
    EXPECT_EQ(static_cast<unsigned char>(bytes[entry + 1]), size_byte) << sizes[i] << ": height";
    EXPECT_TRUE(bytes.mid(offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8)) << sizes[i] << ": PNG-compressed";
    EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32))
        << sizes[i];
  }
}

}  // namespace
