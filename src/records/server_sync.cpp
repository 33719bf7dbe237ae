#include "records/server_sync.h"

#include <QFileInfo>
#include <QProgressBar>

#include "platform/db/database_backup.h"
#include "platform/db/server_db.h"
#include "platform/db/station_db.h"
#include "platform/desktop/local_paths.h"
#include "records/booking_result.h"
#include "records/report_table.h"
#include "records/server_connection.h"
#include "records/server_transfer.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/vromsg.h"
#include "services/window_helpers.h"
#include "shell/schema_tables.h"

namespace {

// A busy database is tried again this many times in one update, after this wait.
constexpr int kBusyRetries = 5;
constexpr double kBusyWait = 0.5;

const QString kMirrorSchema = QStringLiteral("cl_server_mirror");

bool Is_Busy(const DbError& e) {
  return e.number == dberr::OpenedExclusively;
}

// Runs a step again while its database is busy, as long as the update's budget lasts.
DbError Retry_Busy(Station& st, int& budget, const std::function<DbError()>& step) {
  DbError e = step();
  while (Is_Busy(e) && budget > 0) {
    --budget;
    Delay(st.clock(), kBusyWait);
    e = step();
  }
  return e;
}

// Opens the server report database for the report update; logs why not.
bool Open_Server(Station& st, ServerDatabase& server, int& budget) {
  const DbError e = Retry_Busy(st, budget, [&] {
    return Open_Server_Report_Database(st, server) ? DbError{} : server.lastError();
  });
  if (!e) return true;
  Write_Error_Log(st, "CHECK DATABASE FAILED ON " + Server_Report_Name(st));
  Write_Error_Log(st, "Update REPORT Error: " + Error_Text(e) + " - MARK 2");
  return false;
}

void Show_Progress(Station& st, int value) {
  if (OPTMSG_Loaded(st)) OPTMSG(st).ProgressBar->setValue(value);
}

void Log_Failsafe(Station& st, const QString& sub, const DbError& e, const QString& statement) {
  Write_Error_Log(st, "Update REPORT Error at Failsafe: Sub " + sub + "\r\n" + Error_Text(e) +
                          " - " + statement);
}

bool Station_Name_Usable(Station& st) {
  if (!Server_Station_Folder(st).isEmpty()) return true;
  Write_Error_Log(st, "NO UPDATE STATION NAME -- \"" + st.shell.STATION_NAME +
                          "\" cannot name a folder on the server");
  return false;
}

// The server report file is there, unless the server is a PostgreSQL server.
bool Server_File_Present(Station& st) {
  if (Server_Uses_Postgres(st)) return true;
  const QString path = stationDatabasePath(st, kServerReportFile);
  return !path.isEmpty() && QFileInfo(path).isFile();
}

// A server that is this station itself takes nothing: logged, true.
bool Server_Is_This_Station(Station& st, bool serverFolder) {
  const bool own =
      serverFolder ? Server_Folder_Is_Station_Folder(st) : Server_Report_Is_Station_Own(st);
  if (own) {
    Write_Error_Log(
        st, "NO UPDATE SERVER IS THIS STATION -- " +
                (serverFolder ? Server_Station_Folder(st) + " is this station's own folder"
                              : kServerReportFile + " is this station's own VRO_REPORT.MDB"));
  }
  return own;
}

// Copies a database of the program folder into the station's server folder, when both are
// there, as one consistent state.
void Copy_To_Server_Folder(Station& st, const QString& fileName, int& budget) {
  const QString folder = LocalPath(st, Server_Station_Folder(st));
  if (folder.isEmpty() || !QFileInfo(folder).isDir() || !st.files.exists(fileName)) return;
  if (Server_Is_This_Station(st, true)) return;
  const QString source = st.files.path(fileName);
  const QString target = StationFolder::resolveIn(folder, fileName);
  const DbError e = Retry_Busy(st, budget, [&] { return backupDatabase(source, target); });
  if (e) Write_Error_Log(st, "Update Error:" + Error_Text(e) + " - " + fileName);
}

// Gives the mirror's list `table` the creation date the station notes for its own list of
// that name (the list store's dates), or, for a list the station notes none for, the time
// the mirror makes it: the list manager removes the station's lists older than 28 days from
// the mirror by that date, together with its own.
bool Note_Mirror_List_Date(Database& list, const QString& table, bool made, const QDateTime& now) {
  QVariant created;
  if (list.tableExists(kListDatesTable))
    created = list.scalar("SELECT CREATED FROM " + qualifiedTable("main", kListDatesTable) +
                              " WHERE NAME = ? COLLATE NOCASE",
                          {table});
  if (created.isNull()) {
    if (!made) return true;  // the date the mirror has stays
    created = toDbDateTime(now);
  }
  return noteListDate(list, table, created, kMirrorSchema);
}

// Replaces the rows of the mirror table (attached under kMirrorSchema) with those of the
// local table, in one transaction; the mirror table is made like the local one when missing.
DbError Replace_Mirror_Table(Database& list, const QString& table, const QDateTime& now) {
  const QList<ColumnDef> columns = list.columns(table);
  if (columns.isEmpty())
    return {dberr::InputMissing, QStringLiteral("Table '%1' not found.").arg(table)};
  if (!list.transaction()) return list.lastError();
  const bool had = list.tableExists(table, kMirrorSchema);
  bool ok = (had || list.createTable(table, columns, kMirrorSchema)) &&
            Note_Mirror_List_Date(list, table, !had, now);
  QStringList names;
  for (const ColumnDef& c : columns)
    if (ok && list.hasColumn(table, c.name, kMirrorSchema)) names << quoteIdentifier(c.name);
  const QString mirror = qualifiedTable(kMirrorSchema, table);
  ok = ok && list.exec("DELETE FROM " + mirror) &&
       list.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                     .arg(mirror, names.join(", "), quoteIdentifier(table))) &&
       list.commit();
  if (ok) return {};
  const DbError e = list.lastError();
  list.rollback();
  return e;
}

}  // namespace

void UPDATE_NETWORK_REPORT_DATABASE(Station& st, QString& ReportTable) {
  const QString sub = QStringLiteral("UPDATE_NETWORK_REPORT_DATABASE");
  if (st.shell.NETWORK_DOWN != 0) {
    Write_Error_Log(st, "NO UPDATE NETWORK DOWN");
    return;
  }
  if (!Station_Name_Usable(st)) return;
  if (!Server_File_Present(st)) {
    Write_Error_Log(st, "NO G: DRIVE, OR G:\\VRO_Report.MDB NOT AVAILABLE ");
    return;
  }
  if (Server_Is_This_Station(st, false)) return;
  Show_Progress(st, 10);
  int budget = kBusyRetries;
  const QDate today = st.clock().now().date();
  const QString partTable = ReportTable;
  const bool postgres = Server_Uses_Postgres(st);
  ServerDatabase server;
  Database local;
  for (const bool partPass : {true, false}) {
    if (!partPass) ReportTable = "OPTIMIZATION_" + QString(st.shell.STATION_NAME).replace('-', '_');
    // The flag of a PostgreSQL server is read through its connection, so a server that
    // cannot be reached is named as such; the flag file is read before the report file.
    if (postgres && !server.isOpen() && !Open_Server(st, server, budget)) return;
    if (postgres ? st.shell.NETWORK_DOWN != 0 || Compaction_Flag_Set(server)
                 : DATABASE_COMPACTING(st)) {
      Write_Error_Log(st, "NO UPDATE DBCOMPACT");
      return;
    }
    if (!server.isOpen() && !Open_Server(st, server, budget)) return;
    if (partPass && OPTMSG_Loaded(st)) ClearFormOnTopHWND(st, &OPTMSG(st));
    // A station that keeps its part tables to itself sends its stock lengths only.
    if (partPass && st.files.exists("ini\\SUMMARY_ONLY.ini")) continue;

    QString serverTable;
    DbError e = Retry_Busy(st, budget, [&] {
      serverTable = server.ensureTable(ReportTable, ReportTableColumns(today));
      return serverTable.isEmpty() ? server.lastError() : DbError{};
    });
    if (e) {
      Write_Error_Log(st, "Update REPORT Error: " + Error_Text(e) + " - MARK 4 " + ReportTable);
      return;
    }
    if (!local.isOpen() && !openStationDatabase(local, st, QStringLiteral("VRO_REPORT.MDB"))) {
      Log_Failsafe(st, sub, local.lastError(), "VRO_REPORT.MDB");
      return;
    }
    Show_Progress(st, partPass ? 25 : 55);
    SendResult sent;
    e = Retry_Busy(st, budget, [&] {
      sent = Send_Unsent_Rows(st, local, partPass ? partTable : kOptimizationTable, server,
                              serverTable);
      return sent.error;
    });
    if (e) {
      Log_Failsafe(st, sub, e, sent.statement);
      if (Is_Busy(e)) Write_Error_Log(st, "NO UPDATE DATABASE BUSY -- " + serverTable);
    }
    Show_Progress(st, partPass ? 35 : 75);
  }
  Show_Progress(st, 90);
  // The copy to restore from holds the marks just made, so a restore sends nothing twice.
  local.close();
  Copy_To_Server_Folder(st, QStringLiteral("VRO_REPORT.MDB"), budget);
}

void UPDATE_NETWORK_DATABASE(Station& st, const QString& CutlistTable) {
  if (!Station_Name_Usable(st)) return;
  const QString mirror = LocalPath(st, Server_Station_Folder(st) + "\\Cutlist.MDB");
  if (mirror.isEmpty() || !QFileInfo(mirror).isFile()) return;
  if (Server_Is_This_Station(st, true)) return;
  int budget = kBusyRetries;
  Copy_To_Server_Folder(st, QStringLiteral("DROPBINS.MDB"), budget);
  if (DATABASE_COMPACTING(st)) return;

  Show_Progress(st, 10);
  Database list;
  DbError e = Retry_Busy(st, budget, [&] {
    if (!openStationDatabase(list, st, QStringLiteral("CUTLIST.MDB"))) return list.lastError();
    return list.attach(mirror, kMirrorSchema) ? DbError{} : list.lastError();
  });
  if (e) {
    Write_Error_Log(st, "Update Error:" + Error_Text(e) + " - " + mirror);
    return;
  }
  Show_Progress(st, 25);
  e = Retry_Busy(st, budget,
                 [&] { return Replace_Mirror_Table(list, CutlistTable, st.clock().now()); });
  if (e) Write_Error_Log(st, "Update Error:" + Error_Text(e) + " - " + CutlistTable);
  Show_Progress(st, 75);
  list.detach(kMirrorSchema);
}

QList<ColumnDef> Production_Table_Columns(const QDate& today) {
  QList<ColumnDef> columns = ReportTableColumns(today);
  for (ColumnDef& c : columns) {
    if (c.name.compare("xTIME", Qt::CaseInsensitive) != 0) continue;
    c.type = ColumnType::Text;
    c.size = 12;
  }
  return columns;
}

QString CREATE_PRODUCTION_TABLE(Station& st, const QString& New_Name, const QString& databasePath) {
  const QString path = stationDatabasePath(st, databasePath);
  ServerDatabase db;
  if (path.isEmpty() || !db.openFile(path)) return {};
  const QString table = QString(New_Name).replace('-', '_');
  if (db.ensureTable(table, Production_Table_Columns(st.clock().now().date())).isEmpty()) {
    Write_Error_Log(st, "CREATE_PRODUCTION_TABLE " + table + " -- " + Error_Text(db.lastError()));
    return {};
  }
  return New_Name;
}

DbError UPDATE_NETWORK_PRODUCTION_DATABASE(Station& st, const QString& ProdTable) {
  if (st.shell.NETWORK_DOWN != 0 || !Server_File_Present(st) || Server_Report_Is_Station_Own(st) ||
      DATABASE_COMPACTING(st))
    return {};
  ServerDatabase server;
  if (!Open_Server_Report_Database(st, server)) return {};
  const QString serverTable =
      server.ensureTable(ProdTable, Production_Table_Columns(st.clock().now().date()));
  if (serverTable.isEmpty()) return server.lastError();
  Database local;
  if (!openStationDatabase(local, st, QStringLiteral("VRO_REPORT.MDB"))) return local.lastError();
  const QString source = ProdTable.startsWith(kOptimizationTable, Qt::CaseInsensitive)
                             ? kOptimizationTable
                             : ProdTable;
  const SendResult sent = Send_Unsent_Rows(st, local, source, server, serverTable);
  if (sent.error)
    Log_Failsafe(st, QStringLiteral("UPDATE_NETWORK_PRODUCTION_DATABASE"), sent.error,
                 sent.statement);
  return {};
}

void Server_Copies_At_List_End(Station& st, const QString& CURRENT_LIST, const QString& partName,
                               const QString& finish) {
  const ShellState& sh = st.shell;
  if (sh.NETWORKED_STATION == 0 || sh.NETWORK_DOWN != 0 || sh.params.ENABLE_REPORTING == 0) return;
  frmOPTMSG& window = OPTMSG(st);
  window.SSPanel1->setText(QStringLiteral("Updating Network.."));
  SetFormOnTopHWND(st, &window);
  window.show();
  Delay(st.clock(), 0.1);
  UPDATE_NETWORK_DATABASE(st, CURRENT_LIST);
  if (OPTMSG_Loaded(st)) OPTMSG(st).SSPanel1->setText(QStringLiteral("Updating Reports.."));
  Delay(st.clock(), 0.1);
  QString table = Part_Report_Table_Name(partName, finish);
  UPDATE_NETWORK_REPORT_DATABASE(st, table);
  OPTMSG_Unload(st);
  Delay(st.clock(), 0.1);
}
