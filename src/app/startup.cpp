#include "app/startup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryFile>
#include <QWidget>
#include <array>
#include <cerrno>

#include "machine/io_map.h"
#include "platform/cutopt/cutopt.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/codepage.h"
#include "services/image_header.h"
#include "services/logs.h"
#include "services/station.h"
#include "shell/backup.h"
#include "shell/kelvane.h"
#include "shell/parameter_files.h"
#include "shell/schema.h"

namespace {

// A missing database is copied from its template; without one the start cannot go on.
struct Restorable {
  const char* database;
  const char* copy;
  const char* message;
};
constexpr Restorable kOptionsRestorable{"OPTIONS.MDB", "OPTIONS.mak", "OPTIONS MDB not FOUND"};
constexpr Restorable kRestorable[] = {
    {"VRO_REPORT.MDB", "VRO_REPORT.mak", "VRO_REPORT MDB not FOUND"},
    {"VRORPT.MDB", "VRORPT.mak", "VRORPT MDB not FOUND"},
    kOptionsRestorable,
};

bool RestoreFromCopy(Station& st, const QString& database, const QString& copy) {
  if (!st.files.exists(copy)) return false;
  const QString path = st.files.path(database);
  if (!copyFileAtomic(st.files.path(copy), path)) return false;
  // The options database holds the operators' passwords.
  if (database == "OPTIONS.MDB") QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  return true;
}

// Tells the operator of a database that is missing and was not restored; a copy that is there
// but could not be copied (its disk full) is named with it.
void TellMissingDatabase(Station& st, const Restorable& r) {
  QString text = r.message;
  if (st.files.exists(r.copy))
    text += QStringLiteral("\nITS COPY %1 COULD NOT BE COPIED IN ITS PLACE.").arg(r.copy);
  MsgBox(st.dialogs(), text, msgbox::OkOnly | msgbox::Critical);
}

// False when a database is missing with its copy; the operator is told which.
bool RestoreMissingDatabases(Station& st) {
  for (const Restorable& r : kRestorable) {
    if (st.files.exists(r.database)) continue;
    Write_Error_Log(st, r.message);
    if (RestoreFromCopy(st, r.database, r.copy)) continue;
    TellMissingDatabase(st, r);
    return false;
  }
  return true;
}

// True when a database file is shorter than the pages its header counts (a copy or a write
// cut short). The engine reads the missing part as zeros and would take it for empty pages.
bool Cut_Short(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = file.read(100);
  if (header.size() < 100 || !header.startsWith("SQLite format 3")) return false;
  const auto byte = [&](int i) { return quint32(quint8(header[i])); };
  quint32 pageSize = byte(16) << 8 | byte(17);
  if (pageSize == 1) pageSize = 65536;
  const quint32 pages = byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31);
  // The header's count holds only while its change counter matches the one it was kept for.
  const bool countValid = header.mid(24, 4) == header.mid(92, 4) && pages > 0;
  return pageSize >= 512 &&
         (file.size() % pageSize != 0 || (countValid && file.size() < qint64(pages) * pageSize));
}

// Every part choice reads the material master. A file that is there but that the engine
// cannot read as one (emptied, cut short, overwritten) is named to the operator at start;
// the start goes on, as it does without the file.
void ReportDamagedMaterial(Station& st) {
  if (!st.files.exists("MATERIAL.MDB")) return;
  const QString path = st.files.path("MATERIAL.MDB");
  Database db;
  DbError error;
  // Opened first: the engine rolls back what a writer cut short left in its journal, which
  // may have grown the file past the pages its header counts.
  if (!db.open(path) || !db.quickCheck())
    error = db.lastError();
  else if (Cut_Short(path))
    error = {dberr::UnrecognizedFormat, QStringLiteral("The file ends before its last page.")};
  else if (!db.tableExists("EXTRUSION"))
    error = {dberr::InputMissing, QStringLiteral("It holds no table EXTRUSION.")};
  else
    return;
  db.close();
  reportUnreadableDatabase(st, path, error);
}

// The local socket of the program that runs on a station folder.
QString BellName(const QString& folder) {
  const QByteArray canonical = QFileInfo(folder).absoluteFilePath().toUtf8();
  return "cutline-" +
         QString::fromLatin1(
             QCryptographicHash::hash(canonical, QCryptographicHash::Sha1).toHex().left(16));
}

// True when files can be made in the folder (tried, so that read-only mounts and access
// lists count as well as the permission bits).
bool FolderWritable(const QString& folder) {
  QTemporaryFile probe(QDir(folder).filePath("cutline-XXXXXX.tmp"));
  return probe.open();
}

// True unless the station's lock file is whole and nobody holds its lock. A file just made
// by a starting program is empty until that program holds it.
bool LockHeld(const QString& folder) {
  const QByteArray path = QFile::encodeName(QDir(folder).filePath("cutline.lock"));
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno != ENOENT;
  struct stat info {};
  const bool held =
      ::fstat(fd, &info) != 0 || info.st_size == 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

QString ProgramVersion() {
  const QString v = QCoreApplication::applicationVersion();
  return v.isEmpty() ? QStringLiteral("VERSION") : v;
}

}  // namespace

SingleInstance::SingleInstance(const QString& stationFolder)
    : folder_(stationFolder), lock_(QDir(stationFolder).filePath("cutline.lock")) {
  // The lock is held for the whole run: only a dead owner makes it stale, never its age.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
  if (lock_.isLocked()) return true;
  if (!lock_.tryLock(0)) {
    if (lock_.error() != QLockFile::LockFailedError) return true;
    // The lock names a program this computer cannot ask about (one that ran on another
    // computer, the folder moved or copied from there): its owner is gone when nobody holds
    // the file's lock, which the running program does for its whole run.
    if (LockHeld(folder_)) return false;
    lock_.removeStaleLockFile();
    if (!lock_.tryLock(0)) return false;
  }
  // The lock is ours, so a socket of the folder's name is a crashed program's.
  const QString name = BellName(folder_);
  QLocalServer::removeServer(name);
  bell_ = std::make_unique<QLocalServer>();
  bell_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(bell_.get(), &QLocalServer::newConnection, [this] {
    while (QLocalSocket* caller = bell_->nextPendingConnection()) caller->deleteLater();
    if (onRung) onRung();
  });
  bell_->listen(name);
  return true;
}

bool SingleInstance::ringRunning() {
  QLocalSocket bell;
  bell.connectToServer(BellName(folder_));
  const bool heard = bell.waitForConnected(1000);
  bell.disconnectFromServer();
  return heard;
}

void Write_Start_Line(Station& st) {
  const QDateTime now = st.clock().now();
  Write_Start_Stop_Log(st, "Start-" + ShortDateText(now) + " " + LongTimeText(now));
}

std::optional<QSize> CheckImageSize(const QString& sImageFileName) {
  const QString name = sImageFileName.toUpper();
  if (!name.contains(".JPG") && !name.contains(".BMP") && !name.contains(".GIF")) return {};
  qint32 width = 0, height = 0;
  quint8 depth = 0;
  ImageKind kind = ImageKind::Unknown;
  ReadImageInfo(sImageFileName, width, height, depth, kind);
  if (width == 0 && height == 0) return {};
  return QSize(width, height);
}

StartupEnd Startup_Load(Station& st, SingleInstance& instance, StartupView* view) {
  const QString folder = QDir::toNativeSeparators(st.files.root());
  // A station folder on a network drive that is not there (not yet mounted, the server down)
  // is named as missing: it is no folder the operator could make writable.
  // The operator is told why the program ends: it keeps everything in that folder.
  const auto refuseFolder = [&](const QString& why) {
    Log_Fault(st, "THE STATION FOLDER " + folder + " " + why);
    MsgBox(st.dialogs(),
           "THE STATION FOLDER " + folder + " " + why +
               ".\nTHE PROGRAM KEEPS ITS DATABASES AND SETTINGS THERE AND ENDS NOW.",
           msgbox::OkOnly | msgbox::Critical);
  };
  if (!QFileInfo(st.files.root()).isDir()) {
    refuseFolder(QStringLiteral("CANNOT BE FOUND"));
    return StartupEnd::FolderMissing;
  }
  if (!FolderWritable(st.files.root())) {
    refuseFolder(QStringLiteral("CANNOT BE WRITTEN"));
    return StartupEnd::FolderNotWritable;
  }
  if (!instance.acquire()) {
    Log_Fault(st, "THE PROGRAM IS ALREADY RUNNING ON THE STATION " + folder);
    // The running program comes to the front and tells the operator (its windows may
    // cover every other program's); one that cannot be reached is named from here.
    if (!instance.ringRunning()) {
      MsgBox(st.dialogs(), "THE PROGRAM IS ALREADY RUNNING ON THIS STATION:\n" + folder,
             msgbox::OkOnly | msgbox::Exclamation);
    }
    return StartupEnd::SecondInstance;
  }
  st.shell.NOTCHER_BUILD = -1;
  Write_Start_Line(st);
  // A database restore cut short is completed before anything opens a database.
  Finish_Pending_Restore(st);
  // The optimizer keeps nothing from its buffer: the set-up is called for its order only.
  std::array<qint32, 16> optimizerBuffer{};
  C_SETUP_BUF(&optimizerBuffer[1]);
  if (view) view->showSplash(ProgramVersion());

  // A fresh folder: no machine record yet. Its databases are made once the machine record
  // and the options database exist; the record is written only after them, so a first
  // start cut short (power lost, program killed) is a first start again next time instead
  // of a station whose databases never come.
  const bool firstStart = !st.files.exists("kelvane.fle");
  // The options database comes from its template before anything would create a bare one.
  // A template that cannot be copied (its disk full) ends the start as a missing database
  // does: a bare one made now would stand in its place at every later start.
  const Restorable& options = kOptionsRestorable;
  if (!st.files.exists(options.database) && !RestoreFromCopy(st, options.database, options.copy) &&
      st.files.exists(options.copy)) {
    Write_Error_Log(st, options.message);
    TellMissingDatabase(st, options);
    return StartupEnd::MissingDatabase;
  }

  Load_Kelvane(st, !firstStart);
  UPGRADE_DATABASES(st);
  if (firstStart) {
    Install_Databases(st);
    WriteKelvane(st);
  }
  ReportDamagedMaterial(st);
  Load_IO_Map(st);
  st.machine.IO_MAP.OUTPUT_COUNT = 8;  // whatever the map says
  Load_Defaults(st);

  const qint16 build = st.shell.machineRecord.Mfg_Number;
  if (view) view->showProductName(build != Build::Site25);
  if (st.shell.CONTROLLER_TYPE == 99) st.shell.machineRecord.Fabricate = 0;
  if (build == Build::Site25 && st.files.exists("image\\HLVNSPLASH.jpg")) {
    const QString picture = st.files.path("image\\HLVNSPLASH.jpg");
    const std::optional<QSize> size = CheckImageSize(picture);
    if (view) view->showPicture(picture, size.value_or(QSize()));
    Delay(st.clock(), 1);
  }

  if (!RestoreMissingDatabases(st)) return StartupEnd::MissingDatabase;
  st.shell.NETWORKED_STATION = (build == Build::Site25 || build == Build::Site10) ? -1 : 0;
  return StartupEnd::Continue;
}
