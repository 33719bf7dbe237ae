/*
 * Copies one file or a wildcard selection to a file or folder, and repeats the whole copy when it
 * fails. APIFileCopy runs CopyFilesOnce up to four times; each run expands the source anew, works
 * out the target and copies file by file through a temporary name. Progress travels back through
 * callbacks, with the attempt number added on the way to the display.
 */
#include "platform/desktop/file_copy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <memory>

#include "platform/desktop/local_paths.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"

bool ShowsCopyProgress(const QString& progressTitle) {
  return progressTitle == "BACKUP" || progressTitle == "RESTORE";
}

int CopyFlags(const QString& progressTitle) {
  return ShowsCopyProgress(progressTitle) ? 340 : 84;
}

namespace {

bool hasWildcards(const QString& name) {
  return name.contains('*') || name.contains('?');
}

// The source with its last part kept as given (it may hold wildcards).
QString sourceFolder(Station& st, const QString& source, QString* pattern) {
  // "G:\LINE2\*.INI" is split into the folder "G:/LINE2/" and the pattern "*.INI".
  QString text = source.trimmed();
  text.replace('\\', '/');
  const int slash = text.lastIndexOf('/');
  *pattern = text.mid(slash + 1);
  if (slash < 0) {
    // "X:name" or a bare name: the folder is the drive's or the program folder.
    if (text.size() >= 2 && text[1] == ':') {
      *pattern = text.mid(2);
      return LocalPath(st, text.left(2));
    }
    return st.files.root();
  }
  // The slash stays on the folder, so that "/x.ini" gives the root "/" and not an empty folder.
  QString folder = text.left(slash + 1);
  return LocalPath(st, folder);
}

bool copyOneFile(const QString& from, const QString& to) {
  const QFileInfo source(from), target(to);
  // A file copied onto itself counts as done; the canonical paths also reveal this when a link
  // leads to the same file.
  if (source.exists() && target.exists() &&
      source.canonicalFilePath() == target.canonicalFilePath())
    return true;
  // The copy grows beside the target under another name, so an interrupted copy leaves the
  // existing target whole. A leftover from an earlier run must go first, because QFile::copy does
  // not overwrite.
  const QString partial = to + ".copying";
  QFile::remove(partial);
  if (!QFile::copy(from, partial)) return false;
  if (!renameOver(partial, to)) {
    QFile::remove(partial);
    return false;
  }
  return true;
}

}  // namespace

QStringList ExpandCopySource(Station& st, const QString& source) {
  QString pattern;
  const QString folder = sourceFolder(st, source, &pattern);
  // A source that ends in a slash has an empty pattern and therefore names no file.
  if (folder.isEmpty() || pattern.isEmpty() || !QFileInfo(folder).isDir()) return {};
  QStringList files;
  if (!hasWildcards(pattern)) {
    const QString path = StationFolder::resolveIn(folder, pattern);
    if (QFileInfo(path).isFile()) files << QDir::cleanPath(path);
    return files;
  }
  const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(
                                     pattern, QRegularExpression::UnanchoredWildcardConversion),
                                 QRegularExpression::CaseInsensitiveOption);
  // The whole name has to match: "*.INI" takes "line.ini" but not "line.ini.bak".
  const QRegularExpression anchored(QRegularExpression::anchoredPattern(match.pattern()),
                                    QRegularExpression::CaseInsensitiveOption);
  const QDir dir(folder);
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
    if (anchored.match(info.fileName()).hasMatch()) files << info.absoluteFilePath();
  return files;
}

bool CopyFilesOnce(Station& st, const QString& source, const QString& destination,
                   const std::function<void(int, int, const QString&)>& onFile) {
  const QStringList files = ExpandCopySource(st, source);
  // No match counts as a failure, so APIFileCopy tries again when a folder cannot be listed for
  // the moment.
  if (files.isEmpty()) return false;
  const QString target = LocalPath(st, destination);
  if (target.isEmpty()) return false;

  QString pattern;
  sourceFolder(st, source, &pattern);
  // With wildcards the destination is a folder even if it does not exist yet. A single plain file
  // sent to "backup/x.ini" takes that as its new name, unless a folder is there, and only the
  // parent folder is made.
  const bool intoFolder = QFileInfo(target).isDir() || hasWildcards(pattern) || files.size() > 1;
  if (intoFolder) {
    if (!QDir().mkpath(target)) return false;
  } else if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
    return false;
  }
  bool ok = true;
  for (int i = 0; i < files.size(); ++i) {
    if (onFile) onFile(i, files.size(), files[i]);
    const QString to =
        intoFolder ? StationFolder::resolveIn(target, QFileInfo(files[i]).fileName()) : target;
    // A failed file does not stop the others, but it fails the attempt, and the next attempt
    // copies the whole list again.
    if (!copyOneFile(files[i], to)) ok = false;
  }
  if (onFile) onFile(files.size(), files.size(), {});
  return ok;
}

bool APIFileCopy(Station& st, const QString& Source, const QString& Destination,
                 const QString& ProgressTitle, const CopyProgress& progress) {
  std::unique_ptr<QProgressDialog> window;
  CopyProgress report = progress;
  // A dialog needs a full QApplication, and a progress receiver given by the caller takes
  // precedence over it.
  if (!report && ShowsCopyProgress(ProgressTitle) && qobject_cast<QApplication*>(qApp)) {
    window = std::make_unique<QProgressDialog>();
    window->setWindowTitle(ProgressTitle);
    window->setLabelText(ProgressTitle);
    window->setCancelButton(nullptr);
    window->setMinimumDuration(0);
    // Every attempt can bring the bar to its maximum; closing or resetting there would disturb the
    // display of the next attempt.
    window->setAutoClose(false);
    window->setAutoReset(false);
    report = [&](const CopyStep& step) {
      // An attempt starts with a count of 0, and a maximum of 0 would turn the bar into a busy
      // indicator.
      window->setMaximum(std::max(1, step.fileCount));
      window->setValue(step.fileIndex);
      if (!step.file.isEmpty()) window->setLabelText(QFileInfo(step.file).fileName());
      // The copy blocks this thread, so the window is painted only when events are processed here.
      // Other event handlers can run in the middle of the copy too.
      QCoreApplication::processEvents();
    };
  }

  constexpr int kAttempts = 4;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (attempt > 1) {
      // A busy share often answers again after a moment; wait 0 to 9 seconds.
      QRandomGenerator random(
          quint32(st.clock().now().toMSecsSinceEpoch() ^ st.clock().elapsedMs() * 7919));
      // The random value stays below 1 and the product is cut to a whole number: 0.73 waits 7,
      // 0.99 waits 9.
      Delay(st.clock(), int(random.generateDouble() * 10));
    }
    if (report) report({attempt, 0, 0, {}});
    const bool copied =
        CopyFilesOnce(st, Source, Destination, [&](int index, int count, const QString& file) {
          if (report) report({attempt, index, count, file});
        });
    if (copied) return true;
  }
  st.shell.NETWORK_DOWN = -1;
  Write_Error_Log(st, "APIFileCopy: " + Source + " to " + Destination +
                          " failed after 4 attempts; network copies are off");
  return false;
}
