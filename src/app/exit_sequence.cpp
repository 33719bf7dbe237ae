#include "app/exit_sequence.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>

#include "app/main_menu.h"
#include "machine/serial_network.h"
#include "platform/db/database.h"
#include "platform/desktop/kiosk.h"
#include "platform/desktop/power.h"
#include "records/archive.h"
#include "scripts/runners.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/label_helpers.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

// The temporary file of each database in earlier versions of the exit; one left behind
// by an interrupted exit is removed so nothing stale stays beside the database.
struct CompactStep {
  QString database;
  QString leftover;
};

QString logLine(Station& st, const QString& text) {
  const QDateTime now = st.clock().now();
  return ShortDateText(now) + "-" + LongTimeText(now) + text + "\r\n";
}

void compactOne(Station& st, const CompactStep& step) {
  QFile::remove(st.files.path(step.leftover));
  const QString path = st.files.path(step.database);
  if (!QFile::exists(path)) return;
  const DbError err = compactDatabase(path);
  if (err) Write_Error_Log(st, "Compact " + step.database + ": " + err.description);
}

}  // namespace

void Release_Held_Databases(Station& st) {
  delete st.cutlists.cutlistScreen.data();
}

bool Is_Weekly_Compaction_Day(const QDate& day) {
  return day.dayOfWeek() == Qt::Wednesday;
}

void Compact_Databases(Station& st, const std::function<void(int)>& progress) {
  const auto report = [&](int value) {
    if (progress) progress(value);
  };
  const bool notcher = st.shell.machineRecord.Fabricate == 1;
  const bool weekly = Is_Weekly_Compaction_Day(st.clock().now().date());
  QString log;
  const auto write = [&](const QString& text) {
    log += logLine(st, text);
    writeTextFileAtomic(st.files.path("compact.log"), log);
  };

  write("START--CUTLIST.MDB");
  compactOne(st, {notcher ? "notlist.mdb" : "cutlist.mdb", "NEWCUT.MDB"});
  report(30);
  write("START--PATTERN.MDB");
  compactOne(st, {"pattern.mdb", "NEWPAT.MDB"});
  report(50);
  if (weekly) {
    if (st.shell.machineRecord.Mfg_Number == Build::Site25)
      Remove_Old_REPORT_Data(st, st.files.path("VRO_REPORT.MDB"), 30);
    write("START--VRO_REPORT.MDB");
    compactOne(st, {"VRO_REPORT.MDB", "RPT.MDB"});
  }
  report(70);
  write("START--OPTIONS.MDB");
  compactOne(st, {"OPTIONS.MDB", "OPTS.MDB"});
  report(90);
  write("Compact -- COMPLETE");
}

bool Exit_Sequence(Station& st, Main_menu& menu) {
  ShellState& sh = st.shell;
  if (sh.MENU_BUSY != 0 || menu.exitRunning() || menu.homingRunning()) return false;
  const bool build25 = sh.machineRecord.Mfg_Number == Build::Site25;
  if (build25 && !sh.BARCODE_BUFFER.isEmpty()) {
    menu.txtBCODE->setText(sh.BARCODE_BUFFER);
    return false;
  }
  if (!build25 && sh.options.HIDDEN_MENU != 0 && !menu.shutdownRequested()) {
    if (!menu.MENU_CHECK()) return false;
  }
  // The exit script and the maintenance let queued events run; an EXIT among them is
  // dropped.
  menu.setExitRunning();

  AllowKeys(true);
  ShowTaskBar(true);

  // Whatever runs sees its stop flag before the exit script starts.
  for (qint16& halt : st.machine.AXIS_HALT) halt = 1;
  QCoreApplication::processEvents();
  st.machine.AXIS_HALT[0] = 0;
  READ_SCRIPT(st, QStringLiteral("EXIT.scr"), 0);
  st.machine.AXIS_HALT[0] = 1;

  Release_Held_Databases(st);

  frmOPTMSG& window = OPTMSG(st);
  window.setBackColor(wincolor::Blue, false);
  window.SSPanel1->setText(QStringLiteral("PLEASE WAIT!!!"));
  window.Label1->setText(QStringLiteral("Performing Database Maintenance..."));
  window.Label1->setAlignment(Qt::AlignCenter);
  window.Label1->setGeometry(0, window.Label1->y(), window.width(), window.Label1->height());
  window.Label1->show();
  window.ProgressBar->setValue(10);
  window.show();
  Delay(st.clock(), 0.3);

  Compact_Databases(st, [&](int value) {
    if (OPTMSG_Loaded(st)) OPTMSG(st).ProgressBar->setValue(value);
    QCoreApplication::processEvents();
  });
  OPTMSG_Unload(st);

  if (sh.CONTROLLER_TYPE == 3 && sh.DEMO == 0) NMC_SHUTDOWN(st);

  const QDateTime now = st.clock().now();
  Write_Start_Stop_Log(st, "EXIT-" + ShortDateText(now) + " " + LongTimeText(now));

  // The main menu may close only now: the maintenance lets events run, and a close box
  // pressed meanwhile would take the menu away from under the exit that goes on.
  menu.allowExit();
  const bool shutdown = menu.shutdownRequested();
  UnloadAllForms();
  if (shutdown)
    ShutdownWindows(st, exit_flags::ShutDown);
  else
    QCoreApplication::quit();
  return true;
}
