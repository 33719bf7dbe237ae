/*
 * Recognises a picture by its first bytes and picks size and depth from fixed offsets, or for a
 * JPEG by walking its segments. ReadImageInfo loads the start of the file and ReadImageHeader
 * copies it into a zero-filled 64 KiB buffer, so short files need no length checks. The JPEG walk
 * runs last, when no other kind was recognised.
 */
#include "services/image_header.h"

#include <QFile>
#include <vector>

namespace {

constexpr int kBufferSize = 65536;
// The last offset at which a JPEG marker is still looked at: a start-of-frame read from
// there reaches at most 8 bytes further, inside the buffer.
constexpr int kLastMarker = 65524;

bool SetDepth(int value, ImageInfo& info) {
  if (value < 0 || value > 255) return false;
  info.depth = static_cast<quint8>(value);
  return true;
}

bool ReadJpeg(const std::vector<quint8>& b, ImageInfo& info) {
  int p = 0;
  while (!(b[p] == 255 && b[p + 1] == 216 && b[p + 2] == 255)) {
    if (++p > kLastMarker) return true;
  }
  // Steps past the first two bytes onto the 255 that opens the first marker.
  p += 2;
  for (;;) {
    // Step onto the next marker: the byte after a 255 that is not itself 255 (runs of
    // 255 are fill bytes).
    int q = p;
    for (;;) {
      if (q + 1 > kLastMarker) return true;
      if (b[q] == 255 && b[q + 1] != 255) break;
      ++q;
    }
    p = q + 1;
    const int marker = b[p];
    // 196, 200 and 204 lie in the range but do not start a frame in the JPEG standard.
    const bool startOfFrame =
        marker >= 192 && marker <= 207 && marker != 196 && marker != 200 && marker != 204;
    if (startOfFrame) {
      info.kind = ImageKind::Jpeg;
      info.height = Two_Byte_Value(b[p + 5], b[p + 4]);
      info.width = Two_Byte_Value(b[p + 7], b[p + 6]);
      // Components times 8 bits: 3 components give 24. 32 or more would pass 255 and make SetDepth
      // fail.
      return SetDepth(b[p + 8] * 8, info);
    }
    // The length counts its own two bytes but not the marker, so p lands on the segment's last
    // byte: marker byte at 3 and length 16 give 19, with the next marker at 20. A length of 0
    // still moves on, since p rests on a byte other than 255.
    p += Two_Byte_Value(b[p + 2], b[p + 1]);
    if (p > kLastMarker) return true;
  }
}

}  // namespace

qint32 Two_Byte_Value(quint8 low, quint8 high) {
  return low + high * 256;
}

bool ReadImageHeader(const QByteArray& start, ImageInfo& info) {
  info = ImageInfo{};
  std::vector<quint8> b(kBufferSize, 0);
  const int n = std::min<int>(start.size(), kBufferSize);
  for (int i = 0; i < n; ++i) b[i] = static_cast<quint8>(start[i]);

  if (b[0] == 137 && b[1] == 80 && b[2] == 78) {
    info.kind = ImageKind::Png;
    const int bits = b[24];
    int depth = 0;
    // The colour type sets the samples per pixel: 8-bit type 6 gives 32. Type 3 counts as 8
    // whatever its bits, and an unlisted type leaves the kind Unknown.
    switch (b[25]) {
      case 0:
        depth = bits;
        break;
      case 2:
        depth = bits * 3;
        break;
      case 3:
        depth = 8;
        break;
      case 4:
        depth = bits * 2;
        break;
      case 6:
        depth = bits * 4;
        break;
      default:
        info.kind = ImageKind::Unknown;
        break;
    }
    if (info.kind == ImageKind::Png) {
      if (!SetDepth(depth, info)) return false;
      info.width = Two_Byte_Value(b[19], b[18]);
      info.height = Two_Byte_Value(b[23], b[22]);
    }
  }
  if (b[0] == 71 && b[1] == 73 && b[2] == 70) {
    info.kind = ImageKind::Gif;
    info.width = Two_Byte_Value(b[6], b[7]);
    info.height = Two_Byte_Value(b[8], b[9]);
    info.depth = static_cast<quint8>((b[10] & 7) + 1);
  }
  if (b[0] == 66 && b[1] == 77) {
    info.kind = ImageKind::Bmp;
    info.width = Two_Byte_Value(b[18], b[19]);
    info.height = Two_Byte_Value(b[22], b[23]);
    info.depth = b[28];
  }
  if (info.kind == ImageKind::Unknown) return ReadJpeg(b, info);
  return true;
}

bool ReadImageInfo(const QString& sFileName, qint32& m_Width, qint32& m_Height, quint8& m_Depth,
                   ImageKind& m_ImageType) {
  m_Width = 0;
  m_Height = 0;
  m_Depth = 0;
  m_ImageType = ImageKind::Unknown;
  QFile file(sFileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  ImageInfo info;
  const bool ok = ReadImageHeader(file.read(kBufferSize), info);
  // Copied even after a failure, so the caller gets what was read before it.
  m_Width = info.width;
  m_Height = info.height;
  m_Depth = info.depth;
  m_ImageType = info.kind;
  return ok;
}
