#include "shell/param_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "services/codepage.h"
#include "services/station.h"

QStringList splitLines(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(breaks);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString textField(const QString& value, const QString& delimiter) {
  QString s = value;
  s.remove(delimiter);
  return s;
}

bool writeParameterFile(Station&, const QString& path, const QString& text, bool ownerOnly) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!writeTextFileAtomic(path, text)) return false;
  if (ownerOnly) QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  return true;
}
