#include "services/codepage.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined ones map to themselves.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QChar cp1252Char(int code) {
  if (code < 0 || code > 255) return QChar();
  if (code >= 0x80 && code < 0xA0) return QChar(kHigh[code - 0x80]);
  return QChar(static_cast<char16_t>(code));
}

int cp1252Code(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == u) return static_cast<int>(0x80 + i);
  }
  return -1;
}

QString fromCp1252(const QByteArray& bytes) {
  QString text;
  text.resize(bytes.size());
  QChar* out = text.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    out[i] = cp1252Char(static_cast<unsigned char>(bytes[i]));
  }
  return text;
}

QByteArray toCp1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A character outside the basic plane is one "?", not two.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    const int code = cp1252Code(c);
    bytes.append(code < 0 ? '?' : static_cast<char>(code));
  }
  return bytes;
}

std::optional<QString> readTextFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return fromCp1252(bytes);
}

std::optional<QString> readTextFileAsWritten(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return fromCp1252OrUtf8(bytes);
}

QString withoutUtf8Mark(QString text) {
  static const QString mark = fromCp1252(QByteArray("\xEF\xBB\xBF"));
  if (!text.startsWith(mark)) return text;
  // The code page gave every byte its own character, so the bytes come back whole.
  return QString::fromUtf8(toCp1252(text.mid(mark.size())));
}

QString fromCp1252OrUtf8(const QByteArray& bytes) {
  const bool ascii =
      std::all_of(bytes.begin(), bytes.end(), [](char b) { return (unsigned char)b < 0x80; });
  if (!ascii && !bytes.startsWith("\xEF\xBB\xBF")) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
  }
  return withoutUtf8Mark(fromCp1252(bytes));
}

QFileDevice::Permissions permissionsOfCopy(QFileDevice::Permissions made,
                                           QFileDevice::Permissions source) {
  constexpr QFileDevice::Permissions kOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ExeUser;
  return made & (source | kOwner);
}

namespace {

// `source`: the permissions of the file the bytes are a copy of.
bool writeAtomic(const QString& path, const QByteArray& bytes,
                 std::optional<QFileDevice::Permissions> source) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Set before anything is written. A disk without permissions of its own (FAT) refuses
  // the change; its mount decides who reads it.
  if (source) file.setPermissions(permissionsOfCopy(file.permissions(), *source));
  // The bytes wait in the file's buffer; a full disk refuses them only at the flush, and a
  // commit after a refused flush would still put the short file in place of the whole one.
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

bool writeFileAtomic(const QString& path, const QByteArray& bytes) {
  return writeAtomic(path, bytes, std::nullopt);
}

bool appendFileWhole(const QString& path, const QByteArray& bytes) {
  // Unbuffered, so a refused write leaves nothing in a buffer that the cut would flush first.
  QFile file(path);
  if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) return false;
  const qint64 before = file.size();
  if (file.write(bytes) == bytes.size()) return true;
  file.resize(before);
  return false;
}

bool copyFileAtomic(const QString& from, const QString& to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = source.readAll();
  if (source.error() != QFileDevice::NoError) return false;
  return writeAtomic(to, bytes, source.permissions());
}

bool renameOver(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool writeTextFileAtomic(const QString& path, const QString& text) {
  return writeFileAtomic(path, toCp1252(text));
}

QStringList splitLines(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(breaks);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}
