#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <optional>

// The station's own settings ("cutline.ini" in the program folder): what the original
// platform kept outside the program (drive letters, printer queues, whether real
// hardware is attached). Keys are grouped by topic, e.g. "drives/G".
class StationSettings {
 public:
  explicit StationSettings(const QString& programFolder);

  // The settings file itself.
  const QString& fileName() const { return file_; }

  QVariant value(const QString& key, const QVariant& fallback = {}) const;
  void setValue(const QString& key, const QVariant& value);

  // A time-out in whole seconds. A value that is not a positive number (a typo in the file)
  // gives the fallback: read as 0 it would end every wait at once.
  int seconds(const QString& key, int fallback) const;

  // The folder that stands for a drive letter of the system's texts: "G" the server
  // drive, "M" another station's share, "A" the emergency disk. Nothing when the
  // setting is unset or its folder does not exist (an unavailable drive).
  std::optional<QString> driveFolder(QChar letter) const;
  void setDriveFolder(QChar letter, const QString& folder);

  // Maps a path of the system's texts ("G:\STATION1\ini") to a local path; nothing
  // when the drive is unavailable. Paths without a drive letter are returned with
  // backslashes turned into slashes.
  std::optional<QString> mapDrivePath(const QString& path) const;

 private:
  QString file_;
};
