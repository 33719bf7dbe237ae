#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Zip archives of the emergency disk: the databases and parameter files packed into one
// file for the service technician.

// One file of an archive: the name it has there and the file it is read from.
struct ZipEntry {
  QString name;
  QString sourcePath;
};

// False when the program was built without the zip library.
bool Zip_Available();

// Writes the archive with these entries (compressed). An archive already there is replaced
// only once the new one is complete, so a write cut short leaves the old one (or none); the
// part-made archive it leaves beside it is removed by the next write into the folder.
// Empty text on success, otherwise what went wrong.
QString Write_Zip(const QString& archivePath, const QList<ZipEntry>& entries);

// The names of the entries of an archive, in archive order; nothing when it cannot be
// read.
std::optional<QStringList> Zip_Entry_Names(const QString& archivePath);

// The bytes of one entry; nothing when the archive or the entry cannot be read.
std::optional<QByteArray> Zip_Read_Entry(const QString& archivePath, const QString& name);
