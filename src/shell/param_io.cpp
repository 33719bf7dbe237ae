/*
 * Strips separators from values bound for delimited parameter lines and puts the finished text on
 * disk.
 */
#include "shell/param_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "services/codepage.h"
#include "services/station.h"

QString textField(const QString& value, const QString& delimiter) {
  QString s = value;
  s.remove(delimiter);
  s.remove(u'\r');
  s.remove(u'\n');
  return s;
}

bool writeParameterFile(Station&, const QString& path, const QString& text, bool ownerOnly) {
  // The result is not tested, since a folder that could not be made shows up as a failed write
  // below.
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!writeTextFileAtomic(path, text)) return false;
  if (ownerOnly) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  return true;
}
