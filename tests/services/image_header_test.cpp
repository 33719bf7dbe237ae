#include "services/image_header.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "common/test_station.h"

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

QByteArray Png(int width, int height, int bitDepth, int colourType) {
  QByteArray b = Bytes({137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  b += Bytes({0, 0, width >> 8, width & 255, 0, 0, height >> 8, height & 255});
  b += Bytes({bitDepth, colourType, 0, 0, 0});
  return b;
}

QByteArray Bmp(int width, int height, int bits) {
  QByteArray b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  b[18] = static_cast<char>(width & 255);
  b[19] = static_cast<char>(width >> 8);
  b[22] = static_cast<char>(height & 255);
  b[23] = static_cast<char>(height >> 8);
  b[28] = static_cast<char>(bits);
  return b;
}

// A JPEG start: SOI, an APP0 segment, a DHT segment, then a start of frame.
QByteArray Jpeg(int width, int height, int components, int padding = 0) {
  QByteArray b = Bytes({255, 216, 255, 224, 0, 16});
  b += QByteArray(14, 'j');
  b += Bytes({255, 196, 0, 4, 0, 0});  // Huffman table: 196 is no frame
  if (padding > 0) {
    b += Bytes({255, 254, (padding + 2) >> 8, (padding + 2) & 255});  // a long comment
    b += QByteArray(padding, 'c');
  }
  b += Bytes(
      {255, 255, 192, 0, 17, 8, height >> 8, height & 255, width >> 8, width & 255, components});
  return b;
}

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out;
}

}  // namespace

TEST(ReadImageHeader, HeadersOfEachKind) {
  struct Case {
    const char* name;
    QByteArray bytes;
    ImageKind kind;
    int width, height, depth;
  };
  const Case cases[] = {
      {"png rgb 8 bit", Png(640, 480, 8, 2), ImageKind::Png, 640, 480, 24},
      {"png grey", Png(300, 2, 16, 0), ImageKind::Png, 300, 2, 16},
      {"png palette", Png(1000, 9, 4, 3), ImageKind::Png, 1000, 9, 8},
      {"png grey alpha", Png(1, 1, 8, 4), ImageKind::Png, 1, 1, 16},
      {"png rgba", Png(1, 1, 8, 6), ImageKind::Png, 1, 1, 32},
      {"png unknown colour type", Png(640, 480, 8, 5), ImageKind::Unknown, 0, 0, 0},
      {"gif", QByteArray("GIF89a") + Bytes({0x20, 0x03, 0x58, 0x02, 0xF5}), ImageKind::Gif, 800,
       600, 6},
      {"bmp 800x600 8 bit", Bmp(800, 600, 8), ImageKind::Bmp, 800, 600, 8},
      {"jpeg", Jpeg(1024, 768, 3), ImageKind::Jpeg, 1024, 768, 24},
      {"jpeg frame near the end of the window", Jpeg(5, 6, 1, 65400), ImageKind::Jpeg, 5, 6, 8},
      {"jpeg frame beyond the window", Jpeg(5, 6, 1, 65520), ImageKind::Unknown, 0, 0, 0},
      {"text", QByteArray("hello, world"), ImageKind::Unknown, 0, 0, 0},
      {"empty", QByteArray(), ImageKind::Unknown, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageInfo info;
    EXPECT_TRUE(ReadImageHeader(c.bytes, info));
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.depth, c.depth);
  }
}

TEST(ReadImageHeader, DepthOutOfRangeIsAnErrorWithWhatWasRead) {
  ImageInfo info;
  EXPECT_FALSE(ReadImageHeader(Jpeg(10, 20, 40), info));  // 40 components: 320 bits
  EXPECT_EQ(info.kind, ImageKind::Jpeg);
  EXPECT_EQ(info.width, 10);
  EXPECT_EQ(info.height, 20);
  EXPECT_EQ(info.depth, 0);

  EXPECT_FALSE(ReadImageHeader(Png(10, 20, 128, 6), info));
  EXPECT_EQ(info.kind, ImageKind::Png);
  EXPECT_EQ(info.width, 0);
}

TEST(ReadImageInfo, ReadsFilesMadeByARealEncoder) {
  TestStation t;
  QImage image(123, 45, QImage::Format_RGB32);
  image.fill(Qt::darkBlue);
  struct Case {
    const char* format;
    ImageKind kind;
  };
  for (const Case& c :
       {Case{"PNG", ImageKind::Png}, Case{"JPG", ImageKind::Jpeg}, Case{"BMP", ImageKind::Bmp}}) {
    SCOPED_TRACE(c.format);
    const QByteArray bytes = Encoded(image, c.format);
    ASSERT_FALSE(bytes.isEmpty());
    t.write(QString("splash.") + c.format, bytes);
    qint32 w = -1, h = -1;
    quint8 d = 1;
    ImageKind k = ImageKind::Gif;
    EXPECT_TRUE(ReadImageInfo(t.path(QString("splash.") + c.format), w, h, d, k));
    EXPECT_EQ(k, c.kind);
    EXPECT_EQ(w, 123);
    EXPECT_EQ(h, 45);
    EXPECT_GE(d, 8);
  }
}

TEST(ReadImageInfo, MissingFileIsAnErrorWithZeroOutputs) {
  TestStation t;
  qint32 w = 7, h = 7;
  quint8 d = 7;
  ImageKind k = ImageKind::Gif;
  EXPECT_FALSE(ReadImageInfo(t.path("none.jpg"), w, h, d, k));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(k, ImageKind::Unknown);
}
