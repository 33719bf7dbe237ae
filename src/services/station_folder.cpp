/*
 * Turns the system's file names into real paths by walking down from the root one component at a
 * time, each resolved against the directory found so far. With a folder INI on disk,
 * "ini\vro2.ini" becomes INI/vro2.ini under the root.
 */
#include "services/station_folder.h"

#include <QDir>
#include <QFileInfo>

StationFolder::StationFolder(QString root) : root_(std::move(root)) {}

QString StationFolder::resolveIn(const QString& directory, const QString& name) {
  QDir dir(directory);
  // The exact spelling wins, which matters where two entries differ only in case.
  if (dir.exists(name)) return dir.filePath(name);
  // Hidden and system entries must be asked for, or the listing leaves them out.
  const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  }
  return dir.filePath(name);
}

QString StationFolder::path(const QString& relative) const {
  QString normalized = relative;
  normalized.replace('\\', '/');
  QString current = root_;
  const QStringList parts = normalized.split('/', Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    if (part == ".") continue;
    current = resolveIn(current, part);
  }
  return current;
}

bool StationFolder::exists(const QString& relative) const {
  return QFileInfo::exists(path(relative));
}

QString StationFolder::iniPath(const QString& fileName) const {
  const QString inIni = path("ini/" + fileName);
  // A folder of that name does not count as the parameter file.
  if (QFileInfo(inIni).isFile()) return inIni;
  return path(fileName);
}

bool StationFolder::isPlainFileName(const QString& name) {
  if (name.isEmpty() || name == "." || name == "..") return false;
  for (const QChar c : name) {
    if (c == '/' || c == '\\' || c == ':' || c.unicode() < 32) return false;
  }
  // Two dots in a row are refused anywhere, so "a..b" fails too.
  return !name.contains("..");
}

std::optional<QString> StationFolder::childPath(const QString& folderRelative,
                                                const QString& fileName) const {
  if (!isPlainFileName(fileName)) return std::nullopt;
  return resolveIn(path(folderRelative), fileName);
}
