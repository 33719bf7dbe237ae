#include "platform/zip/zip_archive.h"

#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

#include "services/codepage.h"

#ifdef CUTLINE_HAVE_LIBZIP
#include <zip.h>

namespace {

QString zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

QString archiveErrorText(zip_t* archive) {
  return QString::fromUtf8(zip_strerror(archive));
}

// The archive is built under a name of its own beside the target, tagged with the process
// that builds it; the library writes that into a temporary file of its own first
// ("<name>.XXXXXX"). A pack cut short (power lost, program killed) leaves either behind:
// the next pack into the folder removes those whose process is gone.
QString incomingPath(const QString& archivePath) {
  return archivePath + QStringLiteral(".%1.incoming").arg(QCoreApplication::applicationPid());
}

void removeAbandonedArchives(const QString& archivePath) {
  const QFileInfo target(archivePath);
  const QRegularExpression tagged(
      QRegularExpression::anchoredPattern(QRegularExpression::escape(target.fileName()) +
                                          QStringLiteral("\\.(\\d+)\\.incoming(\\.[^.]+)?")));
  const QStringList names =
      target.dir().entryList({target.fileName() + QStringLiteral(".*.incoming*")},
                             QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    const QRegularExpressionMatch match = tagged.match(name);
    if (!match.hasMatch()) continue;
    const qint64 pid = match.captured(1).toLongLong();
    if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
      QFile::remove(target.dir().filePath(name));
  }
}

zip_t* openForReading(const QString& archivePath) {
  int code = 0;
  return zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
}

}  // namespace

bool Zip_Available() {
  return true;
}

QString Write_Zip(const QString& archivePath, const QList<ZipEntry>& entries) {
  for (const ZipEntry& entry : entries) {
    if (!QFileInfo(entry.sourcePath).isFile())
      return QStringLiteral("Cannot read '%1'.").arg(entry.sourcePath);
  }
  removeAbandonedArchives(archivePath);
  const QString incoming = incomingPath(archivePath);
  QFile::remove(incoming);
  int code = 0;
  zip_t* archive =
      zip_open(QFile::encodeName(incoming).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) return zipErrorText(code);
  for (const ZipEntry& entry : entries) {
    zip_source_t* source =
        zip_source_file(archive, QFile::encodeName(entry.sourcePath).constData(), 0, -1);
    if (!source) {
      const QString text = archiveErrorText(archive);
      zip_discard(archive);
      return text;
    }
    if (zip_file_add(archive, entry.name.toUtf8().constData(), source,
                     ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      const QString text = archiveErrorText(archive);
      zip_source_free(source);
      zip_discard(archive);
      return text;
    }
  }
  if (zip_close(archive) != 0) {
    const QString text = archiveErrorText(archive);
    zip_discard(archive);
    return text;
  }
  // An archive without entries is not written by libzip; make an empty one so the
  // target holds what was asked for.
  if (entries.isEmpty()) {
    static const char kEmpty[22] = {'P', 'K', 5, 6};
    if (!writeFileAtomic(incoming, QByteArray(kEmpty, sizeof kEmpty)))
      return QStringLiteral("Cannot write '%1'.").arg(archivePath);
  }
  // The archive is readable by no one who cannot read every file it packs (the parameter
  // file with the operator passkey, the operators' passwords), before it takes the
  // target's name. A disk without permissions of its own (a FAT floppy) refuses the
  // change; its mount decides who reads it.
  QFileDevice::Permissions allowed = QFile::permissions(incoming);
  for (const ZipEntry& entry : entries)
    allowed = permissionsOfCopy(allowed, QFile::permissions(entry.sourcePath));
  QFile::setPermissions(incoming, allowed);
  if (!renameOver(incoming, archivePath)) {
    QFile::remove(incoming);
    return QStringLiteral("Cannot replace '%1'.").arg(archivePath);
  }
  return {};
}

std::optional<QStringList> Zip_Entry_Names(const QString& archivePath) {
  zip_t* archive = openForReading(archivePath);
  if (!archive) return std::nullopt;
  QStringList names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i)
    names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
  zip_discard(archive);
  return names;
}

std::optional<QByteArray> Zip_Read_Entry(const QString& archivePath, const QString& name) {
  zip_t* archive = openForReading(archivePath);
  if (!archive) return std::nullopt;
  std::optional<QByteArray> bytes;
  zip_stat_t stat;
  zip_stat_init(&stat);
  const QByteArray utf8 = name.toUtf8();
  if (zip_stat(archive, utf8.constData(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
    if (zip_file_t* file = zip_fopen(archive, utf8.constData(), 0)) {
      QByteArray data(qsizetype(stat.size), '\0');
      if (zip_fread(file, data.data(), stat.size) == zip_int64_t(stat.size)) bytes = data;
      zip_fclose(file);
    }
  }
  zip_discard(archive);
  return bytes;
}

#else

bool Zip_Available() {
  return false;
}

QString Write_Zip(const QString&, const QList<ZipEntry>&) {
  return QStringLiteral("The program was built without the zip library.");
}

std::optional<QStringList> Zip_Entry_Names(const QString&) {
  return std::nullopt;
}

std::optional<QByteArray> Zip_Read_Entry(const QString&, const QString&) {
  return std::nullopt;
}

#endif
