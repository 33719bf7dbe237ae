#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>

// What the folder tells of a file: its size and time. A file its writer is still adding to
// changes between two looks.
struct FileStamp {
  qint64 size = -1;  // -1: not there
  QDateTime modified;
  bool operator==(const FileStamp&) const = default;
};

inline FileStamp stampOf(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  return {info.size(), info.lastModified()};
}
