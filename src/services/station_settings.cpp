/*
 * Reads and writes the station's ini file through a short-lived QSettings in each call, so no
 * settings object is held between calls. Drive letters are settings too, and mapDrivePath combines
 * them with StationFolder's case-insensitive lookup.
 */
#include "services/station_settings.h"

#include <QDir>
#include <QFileInfo>

#include "services/station_folder.h"

StationSettings::StationSettings(const QString& programFolder)
    : file_(StationFolder(programFolder).path("cutline.ini")) {}

QVariant StationSettings::value(const QString& key, const QVariant& fallback) const {
  QSettings settings(file_, QSettings::IniFormat);
  return settings.value(key, fallback);
}

void StationSettings::setValue(const QString& key, const QVariant& value) {
  QSettings settings(file_, QSettings::IniFormat);
  settings.setValue(key, value);
}

int StationSettings::seconds(const QString& key, int fallback) const {
  bool ok = false;
  const int seconds = value(key).toString().trimmed().toInt(&ok);
  // " 12 " gives 12, while "0", "-5", "abc" and a missing key give the fallback.
  return ok && seconds > 0 ? seconds : fallback;
}

std::optional<QString> StationSettings::driveFolder(QChar letter) const {
  // The letter is upper-cased here and in setDriveFolder, so "g" and "G" share one key.
  const QString setting = value("drives/" + QString(letter.toUpper())).toString();
  if (setting.isEmpty()) return std::nullopt;
  // A relative folder lies in the station folder, wherever the program was started from.
  const QString folder = QFileInfo(file_).absoluteDir().absoluteFilePath(setting);
  if (!QFileInfo(folder).isDir()) return std::nullopt;
  return QDir(folder).absolutePath();
}

void StationSettings::setDriveFolder(QChar letter, const QString& folder) {
  setValue("drives/" + QString(letter.toUpper()), folder);
}

std::optional<QString> StationSettings::mapDrivePath(const QString& path) const {
  QString rest = path;
  rest.replace('\\', '/');
  if (rest.size() >= 2 && rest[1] == ':' && rest[0].isLetter()) {
    const auto folder = driveFolder(rest[0]);
    if (!folder) return std::nullopt;
    // With drive G set, "G:\STATION1\ini" leaves "/STATION1/ini", which is looked up below the
    // drive's folder; "G:" or "G:\" alone gives the folder itself.
    rest = rest.mid(2);
    StationFolder drive(*folder);
    return rest.isEmpty() || rest == "/" ? *folder : drive.path(rest);
  }
  return rest;
}
