/*
 * Maps the drive letter first, then matches the last name without regard to letter case; a path
 * ending in a slash has no such name and is only cleaned.
 */
#include "platform/desktop/local_paths.h"

#include <QDir>
#include <QFileInfo>

#include "services/station.h"

QString LocalPath(Station& st, const QString& path) {
  const auto mapped = st.settings.mapDrivePath(path.trimmed());
  if (!mapped) return {};
  if (QDir::isAbsolutePath(*mapped)) {
    const QFileInfo info(*mapped);
    if (info.fileName().isEmpty()) return QDir::cleanPath(*mapped);
    return QDir::cleanPath(StationFolder::resolveIn(info.absolutePath(), info.fileName()));
  }
  return QDir::cleanPath(st.files.path(*mapped));
}
