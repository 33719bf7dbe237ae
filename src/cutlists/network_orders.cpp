#include "cutlists/network_orders.h"

#include <QFileInfo>
#include <QMap>
#include <QSettings>

#include "cutlists/cutlist_store.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "platform/desktop/network.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/keypad.h"
#include "services/logs.h"
#include "services/network_helpers.h"
#include "services/station.h"
#include "shell/database_tables.h"

namespace {

const QString kNet = QStringLiteral("net");
const QString kBatchRows = QStringLiteral(" WHERE BATCH LIKE ? ESCAPE '\\'");

// The keypad's text answer (request 73); empty when the keypad was left.
QString askKeypad(Station& st, const QString& prompt) {
  Request_Keypad(st, 73);
  st.services.DIALOG_RESULT.clear();
  if (!Show_Keypad(st, {73, prompt})) return {};
  return st.services.DIALOG_RESULT.trimmed();
}

QString remotePath(Station& st) {
  return stationDatabasePath(st, QStringLiteral("M:\\cutlist.MDB"));
}

// The columns of `from` that `to` has too, quoted.
QString sharedColumns(Database& db, const QString& from, const QString& to,
                      const QString& toSchema) {
  QMap<QString, bool> target;
  for (const ColumnDef& c : db.columns(to, toSchema)) target.insert(c.name.toUpper(), true);
  QStringList shared;
  for (const ColumnDef& c : db.columns(from))
    if (!c.rowKey && target.contains(c.name.toUpper())) shared << quoteIdentifier(c.name);
  return shared.join(QStringLiteral(", "));
}

bool holdsBatch(Database& db, const QString& list, const QString& batch) {
  if (!db.hasColumn(list, QStringLiteral("BATCH"))) return false;
  return !db.scalar(QStringLiteral("SELECT 1 FROM ") + quoteIdentifier(list) + kBatchRows +
                        QStringLiteral(" LIMIT 1"),
                    {likePrefix(batch)})
              .isNull();
}

// M: as a transfer found it. A connection that the transfer makes is dropped when the transfer
// ends, however it ends: left in place it would take the next transfer to this station, whatever
// station is typed then. M: set up for the station beforehand stays. What M: was is noted in the
// settings before it is connected, so that a transfer cut short (power lost, program killed
// while "Batch Transferred." waits) is undone by the next one instead of leaving M: on the
// station it was sending to.
//
// Connecting M: answers through NETWORK_DOWN, the station's flag for its server: once the
// transfer has read the answer, the flag goes back to what it was. A station name typed wrong
// must not leave the server taken as down (records no longer copied, orders read from
// NETWORK_PATH), nor a station without a server take it as up after a transfer.
class TransferDrive {
 public:
  explicit TransferDrive(Station& st) : st_(st), networkDown_(st.shell.NETWORK_DOWN) {
    const QVariant held = QSettings(st_.settings.fileName(), QSettings::IniFormat).value(kHeld);
    if (held.isValid()) restore(held);
    before_ = st_.settings.value(kKey);
  }
  ~TransferDrive() {
    if (!connected_) return;
    restore(before_);
    st_.shell.NETWORK_DOWN = networkDown_;
  }
  TransferDrive(const TransferDrive&) = delete;
  TransferDrive& operator=(const TransferDrive&) = delete;
  void connecting() {
    if (!connected_) st_.settings.setValue(kHeld, before_.isValid() ? before_ : QString());
    connected_ = true;
  }

 private:
  static inline const QString kKey = QStringLiteral("drives/M");  // the station settings' key
  static inline const QString kHeld = QStringLiteral("transfer/driveM");

  // M: as `value` says (unset when empty), then the note goes, in one write of the settings.
  void restore(const QVariant& value) {
    QSettings s(st_.settings.fileName(), QSettings::IniFormat);
    if (value.toString().isEmpty())
      s.remove(kKey);
    else
      s.setValue(kKey, value);
    s.remove(kHeld);
  }

  Station& st_;
  const qint16 networkDown_;
  QVariant before_;
  bool connected_ = false;
};

// Connects M: to the station's share when M: holds no cut lists yet. False (the operator
// told) when the share cannot be reached or its cut lists do not open.
bool reachStation(Station& st, const QString& station, TransferDrive& drive) {
  const QString path = remotePath(st);
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    drive.connecting();
    if (IsPlainNetworkName(station))
      MAP_DRIVE(st, QStringLiteral("M:"),
                QStringLiteral("\\\\") + station + QStringLiteral("\\VRO3"),
                SharePassword(st.settings));
    else
      st.shell.NETWORK_DOWN = -1;
    if (st.shell.NETWORK_DOWN != 0) {
      MsgBox(st.dialogs(), QStringLiteral("Network Connection Failed."), msgbox::OkOnly,
             QStringLiteral("NETWORK ERROR."));
      return false;
    }
  }
  if (!Check_Database_Opens(remotePath(st))) {
    MsgBox(st.dialogs(),
           QStringLiteral("Unable to Transfer Batch,\nNetwork Cutlist Must Be Repaired."),
           msgbox::OkOnly, QStringLiteral("NETWORK ERROR."));
    return false;
  }
  return true;
}

// Moves the batch's rows of `list` to the same list on M: and marks them cut here, all in one
// transaction over both files.
bool moveBatch(Station& st, Database& db, const QString& list, const QString& remoteList,
               const QString& batch) {
  if (!db.attach(remotePath(st), kNet)) return false;
  const QString here = quoteIdentifier(list);
  const QString there = qualifiedTable(kNet, remoteList);
  const QVariantList like{likePrefix(batch)};
  const QString columns = sharedColumns(db, list, remoteList, kNet);
  const bool allStarted = db.scalar(QStringLiteral("SELECT 1 FROM ") + here + kBatchRows +
                                        QStringLiteral(" AND QTY_CUT = 0 LIMIT 1"),
                                    like)
                              .isNull();
  const bool moved =
      db.transaction() && db.exec(QStringLiteral("DELETE FROM ") + there + kBatchRows, like) &&
      db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(there, columns, here) +
                  kBatchRows + QStringLiteral(" ORDER BY rowid"),
              like) &&
      (!allStarted ||
       db.exec(QStringLiteral("UPDATE ") + there + QStringLiteral(" SET QTY_CUT = 0") + kBatchRows,
               like)) &&
      db.exec(QStringLiteral("UPDATE ") + here + QStringLiteral(" SET QTY_CUT = QTY") + kBatchRows,
              like) &&
      db.commit();
  if (!moved) {
    Write_Error_Log(st, QStringLiteral("TRANSFER BATCH ") + batch + QStringLiteral(" -- ") +
                            db.lastError().description);
    db.rollback();
  }
  db.detach(kNet);
  return moved;
}

}  // namespace

void QUENTHOLME_TRANSFER_BATCH(Station& st, qint16 transferFlag) {
  const bool transfer = transferFlag == 0;
  const QString batch = askKeypad(st, QStringLiteral("ENTER THE BATCH NUMBER"));
  if (batch.isEmpty()) return;
  QString station;
  TransferDrive drive(st);
  if (transfer) {
    station = askKeypad(st, QStringLiteral("Enter the Station To Transfer Batches to."));
    if (station.isEmpty() || !reachStation(st, station, drive)) return;
  }

  Database db;
  if (!openCutlistDatabase(st, db)) return;
  QString list;
  const QStringList here = db.tables();
  for (const QString& name : Listed_Database_Tables(st, QStringLiteral("CUTLIST.MDB"))) {
    if (name.toUpper() == QLatin1String("RECUTS") || !here.contains(name)) continue;
    if (holdsBatch(db, name, batch)) {
      list = name;
      break;
    }
  }
  if (list.isEmpty()) {
    MsgBox(st.dialogs(), QStringLiteral("BATCH NOT FOUND"));
    return;
  }

  if (!transfer) {
    if (!db.exec(QStringLiteral("UPDATE ") + quoteIdentifier(list) +
                     QStringLiteral(" SET QTY_CUT = QTY") + kBatchRows,
                 {likePrefix(batch)}))
      Write_Error_Log(st, QStringLiteral("COMPLETE BATCH ") + batch + QStringLiteral(" -- ") +
                              db.lastError().description);
    return;
  }

  QString remoteList = list;
  {
    Database remote;
    if (!remote.open(remotePath(st)) || !remote.tableExists(list)) {
      remote.close();
      remoteList = CREATE_NET_CUTLIST_TABLE(st, remoteList);
      // The list made there is the other station's: this station's list in work stays.
      if (remoteList.isEmpty()) {
        MsgBox(st.dialogs(), QStringLiteral("Unable to Move Batch."));
        return;
      }
    }
  }
  if (moveBatch(st, db, list, remoteList, batch))
    MsgBox(st.dialogs(), QStringLiteral("Batch Transferred."));
  else
    MsgBox(st.dialogs(), QStringLiteral("Unable to Move Batch."));
}

void ARCHIVE_CUTLIST(Station& st, const QString& list) {
  const QDateTime now = st.clock().now();
  const QString day = QStringLiteral("xARCHIVE") + QString::number(now.date().dayOfWeek() % 7 + 1);
  const QString today = ShortDateText(now);
  const QString datePath = st.files.iniPath(QStringLiteral("archive.ini"));
  const auto dateText = readTextFile(datePath);
  const QString lastDay = dateText ? dateText->section(u'\n', 0, 0).trimmed() : QString();
  if (!dateText || lastDay != today) {
    writeTextFileAtomic(datePath, today + QStringLiteral("\r\n"));
    if (dateText) CREATE_ARCHIVE_CUTLIST_TABLE(st, day);
  }

  Database db;
  if (!openCutlistDatabase(st, db)) return;
  auto fail = [&] {
    MsgBox(st.dialogs(), db.lastError().description);
    return;
  };
  if (!db.tables().contains(list, Qt::CaseInsensitive)) return;
  if (!db.tableExists(day)) {
    db.close();
    CREATE_ARCHIVE_CUTLIST_TABLE(st, day);
    if (!openCutlistDatabase(st, db)) return;
  }
  if (!db.exec(QStringLiteral("INSERT INTO %1 (NAME, FINISH, LENGTH, BIN_INFO, \"ORDER\", MACHINE, "
                              "REMARKS, PATTERN, PATTERN_LENGTH, QTY, QTY_CUT) "
                              "SELECT NAME, FINISH, LENGTH, TRIM(BIN_INFO), \"ORDER\", MACHINE, "
                              "REMARKS, PATTERN, PATTERN_LENGTH, QTY, 0 FROM %2 ORDER BY rowid")
                   .arg(quoteIdentifier(day), quoteIdentifier(list))))
    return fail();

  const QString allPath = st.files.iniPath(QStringLiteral("ARCHIVE_ALL.ini"));
  const auto allText = readTextFile(allPath);
  if (!allText) return;
  QString last;
  for (const QString& line : allText->split(u'\n'))
    if (!line.trimmed().isEmpty()) last = line.trimmed();
  const qint64 number = qint64(Val(last)) + 1;
  if (!writeTextFileAtomic(allPath, QString::number(number) + QStringLiteral("\r\n"))) return;
  const QString merge = QStringLiteral("MERGE");
  if (!db.tableExists(merge)) return;
  if (!db.exec(QStringLiteral("UPDATE %1 SET BATCH = ?").arg(quoteIdentifier(merge)), {number}))
    return fail();
  const QString all = QStringLiteral("xARCHIVE_ALL");
  if (!db.tableExists(all)) {
    db.close();
    CREATE_ARCHIVE_CUTLIST_TABLE(st, all);
    if (!openCutlistDatabase(st, db)) return;
  }
  const QString columns = sharedColumns(db, merge, all, {});
  if (!db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                   .arg(quoteIdentifier(all), columns, quoteIdentifier(merge))))
    return fail();
}
