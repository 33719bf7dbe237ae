#include "records/archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <unistd.h>
#include <cmath>

#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "platform/desktop/file_copy.h"
#include "platform/desktop/local_paths.h"
#include "records/booking_result.h"
#include "records/report_table.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "services/vromsg.h"
#include "shell/database_tables.h"

namespace {

const QString kArchiveSchema = QStringLiteral("cl_archive");

// A second name for `file` (a hard link, or a copy where the folder takes none); the file
// itself stays where it is.
bool Keep_Aside(const QString& file, const QString& aside) {
  if (::link(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) == 0)
    return true;
  QFile::remove(aside);
  return QFile::copy(file, aside);
}

// True when `file` opens as a database and passes the engine's quick check.
bool Sound_Database(const QString& file) {
  Database db;
  return db.open(file) && db.quickCheck();
}

bool Never_Archived(const QString& table) {
  const QString upper = table.toUpper();
  return upper == "COST" || upper == "SUMMARY" || upper == "ARCHIVELINK";
}

// True when the server update sends the rows of `table` from this station: OPTIMIZATION
// and the part tables ("NAME~FINISH"; these not while ini\SUMMARY_ONLY.ini keeps them
// home). Those rows move to the archive only once they are marked sent: a row in the
// archive is never sent, and one claimed by a send whose end is not known yet may not be on
// the server.
bool Rows_Go_To_Server(Station& st, const QString& table) {
  const ShellState& sh = st.shell;
  if (sh.NETWORKED_STATION == 0 || sh.params.ENABLE_REPORTING == 0) return false;
  if (table.compare(kOptimizationTable, Qt::CaseInsensitive) == 0) return true;
  return table.contains('~') && !st.files.exists(QStringLiteral("ini\\SUMMARY_ONLY.ini"));
}

// Copies the old rows of one table into its archive table and deletes them, together.
void Archive_Table(Station& st, Database& db, const QString& table, const QVariantList& range) {
  const QDate today = st.clock().now().date();
  const QString archived = table.toUpper().replace('-', '_');
  if (const DbError e = Ensure_Report_Table(db, kArchiveSchema, archived, today)) {
    Write_Error_Log(st, "ARCHIVE " + table + " -- " + Error_Text(e));
    return;
  }
  // Rows go across by column name: a table completed after a change of layout holds its
  // columns in another order. One with a column the archive has no place for stays.
  const QList<ColumnDef> columns = db.columns(table);
  if (!Report_Columns_Fit(columns, db.columns(archived, kArchiveSchema))) {
    Write_Error_Log(st, "ARCHIVE " + table + " skipped -- its columns differ from " + archived);
    return;
  }
  QStringList names;
  for (const ColumnDef& c : columns) names << quoteIdentifier(c.name);
  const QString old =
      QStringLiteral(" WHERE xDATE <= ? AND xDATE < ?") +
      (Rows_Go_To_Server(st, table) ? QStringLiteral(" AND strTEMP = 'SENT'") : QString());
  const bool moved = db.transaction() &&
                     db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                                     .arg(qualifiedTable(kArchiveSchema, archived),
                                          names.join(", "), quoteIdentifier(table)) +
                                 old,
                             range) &&
                     db.exec("DELETE FROM " + quoteIdentifier(table) + old, range) && db.commit();
  if (!moved) {
    const DbError e = db.lastError();
    db.rollback();
    Write_Error_Log(st, "ARCHIVE " + table + " -- nothing moved -- " + Error_Text(e));
  }
}

}  // namespace

QString CREATE_ARCHIVE_DATABASE(Station& st, const QString& ArchiveDB) {
  const auto path = st.files.childPath(QStringLiteral("ARCHIVE"), ArchiveDB + ".mdb");
  if (!path) return {};
  QDir().mkpath(QFileInfo(*path).absolutePath());
  if (QFileInfo(*path).isFile()) return ArchiveDB;
  Database db;
  if (!db.create(*path)) {
    Write_Error_Log(st,
                    "CREATE_ARCHIVE_DATABASE " + ArchiveDB + " -- " + Error_Text(db.lastError()));
    return {};
  }
  return ArchiveDB;
}

void Archive_Report_Rows(Station& st, const QString& Dbase, qint16 NumDays,
                         const std::function<void(const QString&, int)>& progress) {
  const QStringList tables = Listed_Database_Tables(st, Dbase);
  Database db;
  if (!openStationDatabase(db, st, Dbase)) {
    Write_Error_Log(st, "ARCHIVE " + Dbase + " -- " + Error_Text(db.lastError()));
    return;
  }
  const QDate today = st.clock().now().date();
  // On or before the cut-off day at midnight, and never a row of today or later.
  const QVariantList range{toDbDateTime(today.addDays(-NumDays), QTime(0, 0)),
                           toDbDateTime(today, QTime(0, 0))};
  const QString name = "ARCHIVE" + today.toString(QStringLiteral("MMyy"));
  if (!st.files.exists("ARCHIVE\\" + name + ".mdb") && CREATE_ARCHIVE_DATABASE(st, name).isEmpty())
    return;
  if (!db.attach(st.files.path("ARCHIVE\\" + name + ".mdb"), kArchiveSchema)) {
    Write_Error_Log(st, "ARCHIVE " + name + " -- " + Error_Text(db.lastError()));
    return;
  }
  const int n = tables.size();
  for (int k = 1; k <= n; ++k) {
    const QString& table = tables[k - 1];
    if (Never_Archived(table)) continue;
    if (progress) progress("ARCHIVE.." + table, int(std::lround((k + 1) * 100.0 / (n + 2))));
    Archive_Table(st, db, table, range);
  }
  db.detach(kArchiveSchema);
}

void Remove_Old_REPORT_Data(Station& st, const QString& Dbase, qint16 NumDays) {
  // Widths of the original window in twips, at 15 twips to the pixel.
  constexpr int kWindow = 10000 / 15, kPanel = 9000 / 15, kBar = 8000 / 15;
  frmOPTMSG& window = OPTMSG(st);
  window.SSPanel1->setText(QStringLiteral("ARCHIVING DATA..."));
  window.Label1->setText({});
  window.resize(kWindow, window.height());
  window.SSPanel1->setGeometry((kWindow - kPanel) / 2, window.SSPanel1->y(), kPanel,
                               window.SSPanel1->height());
  window.ProgressBar->setGeometry((kWindow - kBar) / 2, window.ProgressBar->y(), kBar,
                                  window.ProgressBar->height());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window.move(screen->geometry().center() - window.rect().center());
  window.show();
  Delay(st.clock(), 0.05);
  Archive_Report_Rows(st, Dbase, NumDays, [&](const QString& caption, int value) {
    if (!OPTMSG_Loaded(st)) return;
    OPTMSG(st).SSPanel1->setText(caption);
    Delay(st.clock(), 0.01);
    OPTMSG(st).ProgressBar->setValue(value);
  });
  OPTMSG_Unload(st);
}

void RESTORE_DATABASE(Station& st, const QString& FIlePath, const QString& fileName) {
  const QString folder = LocalPath(st, FIlePath);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  if (fileName.isEmpty()) {
    APIFileCopy(st, FIlePath + "\\*.mdb", st.files.root(), QStringLiteral("BACKUP"));
    return;
  }
  if (!StationFolder::isPlainFileName(fileName) ||
      !QFileInfo(StationFolder::resolveIn(folder, fileName)).isFile()) {
    Write_Error_Log(st, "RESTORE_DATABASE -- no " + fileName + " in " + FIlePath);
    return;
  }
  // The copy comes in beside the local file and replaces it only when it is complete, in
  // one rename: the file is there at every moment, so a restore cut short never leaves the
  // start without it (it would take the empty template). The replaced file is kept aside
  // under a second name first.
  const QString target = st.files.path(fileName);
  const QString incoming = target + ".restoring";
  QFile::remove(incoming);
  if (!APIFileCopy(st, FIlePath + "\\" + fileName, incoming, "Restoring " + fileName)) return;
  // A damaged copy is not brought in: it is no better than the file it would replace, and
  // each later restore would keep one more whole copy of it aside.
  if (!Sound_Database(incoming)) {
    QFile::remove(incoming);
    Write_Error_Log(st, "RESTORE_DATABASE -- " + fileName + " in " + FIlePath +
                            " is damaged too; nothing replaced");
    return;
  }
  QString aside;
  if (QFileInfo::exists(target)) {
    const QString stamp = target + "." + st.clock().now().toString("yyyyMMdd-HHmmss");
    aside = stamp + ".damaged";
    for (int n = 2; QFileInfo::exists(aside); ++n)
      aside = stamp + "-" + QString::number(n) + ".damaged";
    if (!Keep_Aside(target, aside)) {
      QFile::remove(incoming);
      Write_Error_Log(st, "RESTORE_DATABASE -- " + fileName + " could not be moved aside");
      return;
    }
    Write_Error_Log(st,
                    "RESTORE_DATABASE -- " + fileName + " kept as " + QFileInfo(aside).fileName());
  }
  // A rollback journal left by a writer that was cut short belongs to the replaced file: the
  // engine would play it back into the file brought in at its next open, writing the old
  // pages into it. It goes aside with that file, under the name that pairs it with it.
  const QString journal = target + "-journal";
  const QString asideJournal = (aside.isEmpty() ? target + ".orphan" : aside) + "-journal";
  const bool journalMoved = QFileInfo::exists(journal);
  if (journalMoved && !renameOver(journal, asideJournal)) {
    if (!aside.isEmpty()) QFile::remove(aside);
    QFile::remove(incoming);
    Write_Error_Log(st, "RESTORE_DATABASE -- " + fileName + "-journal could not be moved aside");
    return;
  }
  if (!renameOver(incoming, target)) {
    if (journalMoved) renameOver(asideJournal, journal);
    if (!aside.isEmpty()) QFile::remove(aside);
    QFile::remove(incoming);
    Write_Error_Log(st, "RESTORE_DATABASE -- " + fileName + " could not be replaced");
  }
}
