#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reads the size, colour depth and kind of a GIF, JPEG, PNG or BMP picture from the
// start of its file, without decoding the picture.

enum class ImageKind : quint8 { Unknown = 0, Gif = 1, Jpeg = 2, Png = 3, Bmp = 4 };

struct ImageInfo {
  qint32 width = 0;
  qint32 height = 0;
  quint8 depth = 0;
  ImageKind kind = ImageKind::Unknown;
};

// low + high * 256: the pictures' 16-bit size fields.
qint32 Two_Byte_Value(quint8 low, quint8 high);

// Reads the header from the first 64 KiB of a file's bytes (a shorter start counts as
// padded with zeros). False when a colour depth beyond 8 bits' range was found; `info`
// then holds what was read before it.
bool ReadImageHeader(const QByteArray& start, ImageInfo& info);

// The reader as the start-up screen calls it: every output is 0 first and stays 0 for a
// picture it does not recognise. False when the file cannot be read or its header is
// out of range; the outputs then hold what was read so far.
bool ReadImageInfo(const QString& sFileName, qint32& m_Width, qint32& m_Height, quint8& m_Depth,
                   ImageKind& m_ImageType);
