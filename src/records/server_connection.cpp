/*
 * Works out where the server's report database is, opens it, and tells whether it is being
 * compacted. The settings choose between a PostgreSQL server and a database file, and the
 * functions branch on that choice through Server_Uses_Postgres. The password is kept apart from
 * the rest of the address and joins it only in Server_Postgres_Settings. Two further checks tell
 * whether the server's file or folder is really the station's own.
 */
#include "records/server_connection.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include <sys/stat.h>

#include "platform/db/station_db.h"
#include "platform/desktop/local_paths.h"
#include "services/logs.h"
#include "services/network_helpers.h"
#include "services/station.h"

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// The password, once the settings file is readable by its owner only; empty otherwise.
QString Owner_Only_Password(Station& st) {
  const QString password = st.settings.value("server/password").toString();
  if (password.isEmpty()) return {};
  const QString file = st.settings.fileName();
  // With no group or other permission bit set, the password is used at once. Otherwise the file is
  // first narrowed, for example from 0644 to 0600, and if that fails the password stays empty.
  if (!(QFile::permissions(file) & kOthers)) return password;
  if (QFile::setPermissions(file, kOwnerOnly)) {
    Write_Error_Log(st, "SERVER LOGIN -- " + QFileInfo(file).fileName() +
                            " made readable by its owner only: it holds the server password");
    return password;
  }
  Write_Error_Log(st, "SERVER LOGIN -- password not used: " + QFileInfo(file).fileName() +
                          " is readable by others and cannot be narrowed");
  return {};
}

// True when two paths name one file or folder, also through a link or a second mount.
bool Same_Place(const QString& a, const QString& b) {
  // Equal device and inode numbers mean one file, and stat follows links. An empty path, or one
  // that stat cannot reach, answers false.
  struct stat sa {
  }, sb{};
  return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
         ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Where the server is and who logs in; the password is read apart.
PostgresServer Postgres_Address(Station& st) {
  PostgresServer s;
  s.host = st.settings.value("server/host").toString();
  s.port = st.settings.value("server/port", 5432).toInt();
  s.database = st.settings.value("server/database", "VRO_REPORT").toString();
  s.user = st.settings.value("server/user").toString();
  return s;
}

}  // namespace

bool Server_Uses_Postgres(Station& st) {
  // Blanks around the name and its case do not matter; any other value, or none, means the
  // database file.
  const QString engine = st.settings.value("server/engine").toString().trimmed().toLower();
  return engine == "postgresql" || engine == "postgres";
}

PostgresServer Server_Postgres_Settings(Station& st) {
  PostgresServer s = Postgres_Address(st);
  s.password = Owner_Only_Password(st);
  return s;
}

QString Server_Report_Name(Station& st) {
  // Takes the address without the password, so naming the server never touches the settings file's
  // permissions.
  return Server_Uses_Postgres(st) ? Postgres_Address(st).describe() : kServerReportFile;
}

bool Open_Server_Report_Database(Station& st, ServerDatabase& db) {
  if (Server_Uses_Postgres(st)) return db.openPostgres(Server_Postgres_Settings(st));
  const QString path = stationDatabasePath(st, kServerReportFile);
  return db.openFile(path.isEmpty() ? kServerReportFile : path);
}

QString Server_Station_Folder(Station& st) {
  const QString name = st.shell.STATION_NAME;
  // The name becomes part of a path, so one that is not plain gives empty text, which callers must
  // test for.
  if (!IsPlainNetworkName(name)) return {};
  return "G:\\" + name + "\\database";
}

bool Server_Report_Is_Station_Own(Station& st) {
  if (Server_Uses_Postgres(st)) return false;
  return Same_Place(stationDatabasePath(st, kServerReportFile),
                    stationDatabasePath(st, QStringLiteral("VRO_REPORT.MDB")));
}

bool Server_Folder_Is_Station_Folder(Station& st) {
  const QString folder = Server_Station_Folder(st);
  return !folder.isEmpty() && Same_Place(LocalPath(st, folder), st.files.root());
}

// Doubt counts as set: a missing table, row or flag column, or a null flag, gives true. Only the
// first row is read.
bool Compaction_Flag_Set(ServerDatabase& db) {
  const QString table = db.findTable(QStringLiteral("CompactionFlag"));
  if (table.isEmpty()) return true;
  auto q = db.select("SELECT * FROM " + quoteIdentifier(table));
  if (!q || !q->next()) return true;
  const int column = [&] {
    for (int i = 0; i < q->record().count(); ++i)
      if (q->record().fieldName(i).compare("flag", Qt::CaseInsensitive) == 0) return i;
    return -1;
  }();
  if (column < 0 || q->value(column).isNull()) return true;
  const QVariant flag = q->value(column);
  // A yes/no column reads -1 or 0 from a file, true or false from a PostgreSQL boolean.
  return flag.typeId() == QMetaType::Bool ? flag.toBool() : flag.toInt() != 0;
}

bool DATABASE_COMPACTING(Station& st) {
  // True can also mean that the server cannot be asked, because the network is down or the
  // database does not open. With PostgreSQL the flag is read over the report database's
  // connection, otherwise from the file kServerFlagFile names.
  if (st.shell.NETWORK_DOWN != 0) return true;
  ServerDatabase db;
  if (Server_Uses_Postgres(st)) {
    if (!db.openPostgres(Server_Postgres_Settings(st))) return true;
  } else {
    const QString path = stationDatabasePath(st, kServerFlagFile);
    if (path.isEmpty() || !db.openFile(path)) return true;
  }
  return Compaction_Flag_Set(db);
}
