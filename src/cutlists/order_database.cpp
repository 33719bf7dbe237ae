/*
 * Writes the bins of orders into Corlath.mdb, reads a number from it, and hands named database
 * functions to an outside program. Such a call passes three gates in turn: the configured command,
 * the form of the argument and the start of the process. It then polls until the process ends or
 * its time is up. Failures on that path go through one helper that logs, tells the operator and
 * returns false, while the direct database functions just return false or 0.
 */
#include "cutlists/order_database.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

const QString kCommandSetting = QStringLiteral("orderdb/command");
constexpr int kDefaultTimeoutSeconds = 120;

// An empty result stands for every reason the command cannot be used: unset, a relative path, not
// a file or not executable.
QString orderDatabaseCommand(Station& st) {
  const QString command = st.settings.value(kCommandSetting).toString().trimmed();
  const QFileInfo info(command);
  return !command.isEmpty() && info.isAbsolute() && info.isFile() && info.isExecutable()
             ? command
             : QString();
}

// The constant false lets a caller log, tell the operator and leave in one return statement.
bool refuse(Station& st, const QString& funcNAME, const QString& why) {
  const QString text =
      QStringLiteral("THE ORDER DATABASE FUNCTION \"%1\" DID NOT RUN.\n%2").arg(funcNAME, why);
  Write_Error_Log(st, text);
  MsgBox(st.dialogs(), text, msgbox::OkOnly | msgbox::Critical);
  return false;
}

}  // namespace

bool Update_Bin_Location(Station& st, const QString& pORDER, const QString& Location) {
  return Update_Bin_Locations(st, {{pORDER, Location}});
}

bool Update_Bin_Locations(Station& st, const std::vector<BinLocationUpdate>& bins) {
  if (bins.empty()) return true;
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("Corlath.mdb")) || !db.transaction())
    return false;
  // A row refused does not hold back the others.
  bool all = true;
  for (const BinLocationUpdate& b : bins) {
    // "12345-2.1" gives order 12345 and window 2. Without a "-" the window is empty and the order
    // keeps its whole text, a "." included.
    const QString order = b.order.section(u'-', 0, 0);
    const QString window = b.order.section(u'.', 0, 0).section(u'-', 1, 1);
    if (!db.exec(
            QStringLiteral("INSERT INTO tblBinLocation (\"Order\", WINDOW, Bin) VALUES (?, ?, ?)"),
            {order, window, b.bin}))
      all = false;
  }
  // The commit goes ahead even after a refused row, so false can mean that the other rows were
  // written.
  if (db.commit()) return all;
  db.rollback();
  return false;
}

qint16 Get_DNL_Batch_Size(Station& st) {
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("Corlath.mdb"))) return 0;
  return qint16(db.scalar(QStringLiteral("SELECT nextid FROM tblAutoNum WHERE SelectID = 17 "
                                         "ORDER BY rowid LIMIT 1"))
                    .toInt());
}

bool orderDatabaseAvailable(Station& st, const QString& funcNAME) {
  if (!orderDatabaseCommand(st).isEmpty()) return true;
  return refuse(st, funcNAME,
                QStringLiteral("THE ORDER DATABASE IS NOT AVAILABLE ON THIS STATION: NO COMMAND "
                               "IS SET UP FOR IT (SETTING %1 IN cutline.ini).")
                    .arg(kCommandSetting));
}

bool CALL_ACCESS_FUNCTION(Station& st, const QString& funcNAME, const QString& databasePath,
                          const QString& argument) {
  if (!orderDatabaseAvailable(st, funcNAME)) return false;
  // The argument is a machine or order number; nothing else is handed on.
  static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]{1,18}$"));
  // An empty argument passes and is left off the command line below.
  if (!argument.isEmpty() && !wholeNumber.match(argument).hasMatch())
    return refuse(st, funcNAME, QStringLiteral("\"%1\" IS NOT A NUMBER.").arg(argument));

  QStringList arguments{
      databasePath.isEmpty() ? st.files.path(QStringLiteral("Corlath.mdb")) : databasePath,
      funcNAME};
  if (!argument.isEmpty()) arguments << argument;
  QProcess process;
  process.setProgram(orderDatabaseCommand(st));
  process.setArguments(arguments);
  process.setWorkingDirectory(st.files.root());
  process.start();
  if (!process.waitForStarted(5000)) return refuse(st, funcNAME, process.errorString());

  // The screens go on while the order database works.
  const qint64 timeoutMs = qint64(st.settings.seconds(QStringLiteral("orderdb/timeout_seconds"),
                                                      kDefaultTimeoutSeconds)) *
                           1000;
  const qint64 started = st.clock().elapsedMs();
  while (!process.waitForFinished(10)) {
    // waitForFinished also returns false for a process that has already ended; without this test
    // the loop would run on to the timeout and report a finished run as late.
    if (process.state() == QProcess::NotRunning) break;
    if (st.clock().elapsedMs() - started > timeoutMs) {
      process.kill();
      process.waitForFinished(1000);
      return refuse(st, funcNAME, QStringLiteral("IT DID NOT FINISH IN TIME."));
    }
    Delay(st.clock(), 0.05);
  }
  // The exit code means nothing after a crash, so a normal exit is required too.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return refuse(st, funcNAME,
                  QStringLiteral("IT ENDED WITH CODE %1.").arg(process.exitCode()) +
                      (said.isEmpty() ? QString() : u'\n' + said.left(500)));
  }
  return true;
}
