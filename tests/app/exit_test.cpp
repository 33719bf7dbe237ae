#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "app/exit_sequence.h"
#include "app/main_menu.h"
#include "app/wiring.h"
#include "common/file_size_limit.h"
#include "common/kill_child.h"
#include "common/machine_script.h"
#include "common/test_station.h"
#include "cutlists/frm_cutlist.h"
#include "machine/io_map.h"
#include "machine/motion_fixture.h"
#include "platform/db/database.h"
#include "platform/desktop/kiosk.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "shell/backup_fixture.h"

namespace {

const QDateTime kMonday(QDate(2026, 12, 14), QTime(17, 30));
const QDateTime kWednesday(QDate(2026, 12, 16), QTime(17, 30));

// A database with `rows` rows kept and `dropped` rows written and deleted again, so a
// compaction makes the file smaller.
void makeDatabase(TestStation& t, const QString& name, int rows, int dropped = 0) {
  Database db;
  ASSERT_TRUE(db.create(t.path(name)));
  ASSERT_TRUE(db.createTable("ITEMS", {{"ID", ColumnType::Long}, {"NAME", ColumnType::Text}}));
  db.transaction();
  for (int i = 0; i < rows + dropped; ++i)
    db.exec("INSERT INTO ITEMS (ID, NAME) VALUES (?, ?)", {i, QString(200, QChar('x'))});
  db.commit();
  if (dropped) db.exec("DELETE FROM ITEMS WHERE ID >= ?", {rows});
}

int rowCount(TestStation& t, const QString& name) {
  Database db;
  if (!db.open(t.path(name))) return -1;
  const QVariant n = db.scalar("SELECT COUNT(*) FROM ITEMS");
  return n.isNull() ? -1 : n.toInt();
}

QStringList logLines(TestStation& t, const QString& name) {
  return QString::fromLatin1(t.read(name)).split("\r\n", Qt::SkipEmptyParts);
}

// The exit script of the tests: it switches the blow-off on, which only a rail whose stop
// flag is clear can do.
const QByteArray kExitScript = MachineScript("EXIT.scr", {"TURN ON BOARD 1 BLOW OFF"});

// A shown main menu on the simulated machine, idle, whose EXIT is pressed.
struct ExitRun : MotionRig {
  Main_menu menu{st};

  explicit ExitRun(int controller = 0) {
    st.shell.MENU_BUSY = 0;
    st.shell.options.HIDDEN_MENU = 0;
    st.shell.machineRecord.MyKey = "4321";
    controller == 3 ? serial() : isa();
    t.write("CUEPLAN/EXIT.scr", kExitScript);
    t.write("cp.scr", kExitScript);
    Load_IO_Map(st);
    menu.show();
  }
  ~ExitRun() { KioskGuard::instance().setShellWindow(nullptr); }
  bool blowOff() { return (st.shell.CONTROLLER_TYPE == 3 ? sim() : isaSim()).output(0, 2); }
};

TEST(ExitSequence, CompactsEveryDatabaseAndLogsTheExitOnAnOrdinaryDay) {
  ExitRun run;
  TestStation& t = run.t;
  t.clock->setNow(kMonday);
  makeDatabase(t, "cutlist.mdb", 5, 400);
  makeDatabase(t, "pattern.mdb", 3);
  makeDatabase(t, "VRO_REPORT.MDB", 4, 400);
  makeDatabase(t, "OPTIONS.MDB", 1);
  t.write("NEWCUT.MDB", "left over from an interrupted exit");
  const qint64 cutBefore = QFileInfo(t.path("cutlist.mdb")).size();
  const QByteArray reportBefore = t.read("VRO_REPORT.MDB");
  ASSERT_FALSE(run.blowOff());

  ASSERT_TRUE(Exit_Sequence(*t, run.menu));

  const QStringList log = logLines(t, "compact.log");
  ASSERT_EQ(log.size(), 4);
  const char* steps[] = {"START--CUTLIST.MDB", "START--PATTERN.MDB", "START--OPTIONS.MDB",
                         "Compact -- COMPLETE"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(log[i].startsWith("12/14/2026-5:30:")) << log[i].toStdString();
    EXPECT_TRUE(log[i].endsWith(steps[i])) << log[i].toStdString();
  }
  EXPECT_TRUE(logLines(t, "START_STOP.log").last().startsWith("EXIT-12/14/2026 5:30:"));

  EXPECT_EQ(rowCount(t, "cutlist.mdb"), 5);
  EXPECT_EQ(rowCount(t, "pattern.mdb"), 3);
  EXPECT_EQ(rowCount(t, "VRO_REPORT.MDB"), 4);
  EXPECT_EQ(rowCount(t, "OPTIONS.MDB"), 1);
  EXPECT_LT(QFileInfo(t.path("cutlist.mdb")).size(), cutBefore);
  EXPECT_EQ(t.read("VRO_REPORT.MDB"), reportBefore);  // weekly only
  EXPECT_FALSE(QFile::exists(t.path("NEWCUT.MDB")));

  // Rail 0 ran the exit script on the machine; afterwards every axis is stopped, the
  // main menu may close and every screen is gone.
  EXPECT_TRUE(run.blowOff());
  EXPECT_EQ(t->machine.AXIS_HALT, (std::array<qint16, 4>{1, 1, 1, 1}));
  EXPECT_TRUE(run.menu.exitAllowed());
  EXPECT_FALSE(run.menu.isVisible());
  EXPECT_TRUE(t.dialogs->seen().empty());
}

TEST(ExitSequence, WednesdayArchivesAndCompactsTheReportDatabase) {
  ExitRun run;
  TestStation& t = run.t;
  t.clock->setNow(kWednesday);
  makeDatabase(t, "VRO_REPORT.MDB", 4, 400);
  const qint64 before = QFileInfo(t.path("VRO_REPORT.MDB")).size();
  t->shell.machineRecord.Mfg_Number = Build::Site25;

  ASSERT_TRUE(Exit_Sequence(*t, run.menu));
  const QStringList log = logLines(t, "compact.log");
  ASSERT_EQ(log.size(), 5);
  EXPECT_TRUE(log[2].endsWith("START--VRO_REPORT.MDB"));
  // The month's archive is made; ITEMS is no report table and keeps its rows.
  EXPECT_TRUE(QFile::exists(t.path("ARCHIVE/ARCHIVE1226.mdb")));
  EXPECT_EQ(rowCount(t, "VRO_REPORT.MDB"), 4);
  EXPECT_LT(QFileInfo(t.path("VRO_REPORT.MDB")).size(), before);
}

TEST(ExitSequence, ADatabaseHeldOpenElsewhereIsLeftAloneAndTheExitGoesOn) {
  ExitRun run;
  TestStation& t = run.t;
  t.clock->setNow(kMonday);
  makeDatabase(t, "cutlist.mdb", 5, 400);
  makeDatabase(t, "pattern.mdb", 3, 400);
  const QByteArray cutBefore = t.read("cutlist.mdb");
  const qint64 patternBefore = QFileInfo(t.path("pattern.mdb")).size();
  Database other;
  ASSERT_TRUE(other.open(t.path("cutlist.mdb")));

  ASSERT_TRUE(Exit_Sequence(*t, run.menu));
  EXPECT_EQ(t.read("cutlist.mdb"), cutBefore);
  EXPECT_LT(QFileInfo(t.path("pattern.mdb")).size(), patternBefore);
  EXPECT_EQ(logLines(t, "compact.log").size(), 4);
  other.close();
  EXPECT_EQ(rowCount(t, "cutlist.mdb"), 5);
}

// The cut-list screen stays loaded, hidden, once a list was shown, and keeps its database
// open meanwhile; the exit still compacts it.
TEST(ExitSequence, TheListDatabaseOfTheLoadedCutListScreenIsCompactedToo) {
  ExitRun run;
  TestStation& t = run.t;
  t.clock->setNow(kMonday);
  makeDatabase(t, "cutlist.mdb", 5, 400);
  const qint64 before = QFileInfo(t.path("cutlist.mdb")).size();
  QPointer<QWidget> screen = &cutlistScreen(*t);
  screen->hide();

  ASSERT_TRUE(Exit_Sequence(*t, run.menu));
  EXPECT_LT(QFileInfo(t.path("cutlist.mdb")).size(), before);
  EXPECT_EQ(rowCount(t, "cutlist.mdb"), 5);
}

// RESTORE Database from the main menu's File menu brings the copies back, the list
// database too while the loaded cut-list screen holds it; the exit follows.
TEST(ExitSequence, RestoreBringsBackTheListDatabaseOfTheLoadedCutListScreen) {
  ExitRun run;
  TestStation& t = run.t;
  Wire_Station(*t);
  ASSERT_TRUE(Make_Marked_Database(t.path("cutlist.mdb"), "live"));
  ASSERT_TRUE(Make_Marked_Database(t.path("cutlist.mak"), "saved"));
  cutlistScreen(*t).hide();
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321").expect("Overwriting Database", msgbox::Ok);
  Open_Screen(*t, screen::kRestoreDatabase, &run.menu);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(Database_Marker(t.path("cutlist.mdb")), "saved");
  EXPECT_TRUE(run.menu.exitAllowed());
}

TEST(ExitSequence, NotcherBuildCompactsItsOwnListDatabase) {
  ExitRun run;
  TestStation& t = run.t;
  t.clock->setNow(kMonday);
  t->shell.machineRecord.Fabricate = 1;
  makeDatabase(t, "cutlist.mdb", 2, 400);
  makeDatabase(t, "notlist.mdb", 2, 400);
  const QByteArray cutBefore = t.read("cutlist.mdb");
  const qint64 notBefore = QFileInfo(t.path("notlist.mdb")).size();
  ASSERT_TRUE(Exit_Sequence(*t, run.menu));
  EXPECT_EQ(t.read("cutlist.mdb"), cutBefore);
  EXPECT_LT(QFileInfo(t.path("notlist.mdb")).size(), notBefore);
  EXPECT_EQ(rowCount(t, "notlist.mdb"), 2);
}

// EXIT as the operator presses it, or Ctrl+Alt+S and its question (no passkey, and the
// computer is shut down at the end: this station names no power command, which the error
// log says).
TEST(ExitSequence, WhoIsAskedAndWhenTheExitDoesNotStart) {
  struct Case {
    const char* name;
    qint16 busy, hidden, build;
    QString barcode;
    bool shutdown;
    QString passkey;  // the answer to "ENTER PASSKEY", when asked
    bool runs;
  };
  const Case cases[] = {
      {"menu busy", -1, 0, 0, {}, false, {}, false},
      {"open menu", 0, 0, 0, {}, false, {}, true},
      {"high security, passkey right", 0, -1, 0, {}, false, "4321", true},
      {"high security, passkey wrong", 0, -1, 0, {}, false, "999", false},
      {"shut-down asked", 0, -1, 0, {}, true, {}, true},
      {"build 25 skips the passkey", 0, -1, Build::Site25, {}, false, {}, true},
      {"build 25 with a scanned code", 0, 0, Build::Site25, "12345", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExitRun run;
    TestStation& t = run.t;
    t.write("DEBUG.txt", "");
    // No power command that this computer runs: the shut-down says so in the error log.
    t->settings.setValue("power/shutdown", "poweroff");
    t->shell.MENU_BUSY = c.busy;
    t->shell.options.HIDDEN_MENU = c.hidden;
    t->shell.machineRecord.Mfg_Number = c.build;
    t->shell.BARCODE_BUFFER = c.barcode;
    if (!c.passkey.isEmpty()) t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, c.passkey);
    if (c.shutdown) {
      t.dialogs->expect("Do you want to Shutdown System?", msgbox::Yes);
      run.menu.Form_KeyUp(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    } else {
      run.menu.EXIT_Click();
    }
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(QFile::exists(t.path("compact.log")), c.runs);
    EXPECT_EQ(run.blowOff(), c.runs);
    EXPECT_EQ(run.menu.exitAllowed(), c.runs);
    EXPECT_EQ(run.menu.isVisible(), !c.runs);
    EXPECT_TRUE(t->shell.BARCODE_BUFFER.isEmpty()) << "a scanned code is discarded";
    EXPECT_EQ(QString::fromLatin1(t.read("error.log")).contains("ShutdownWindows"),
              c.runs && c.shutdown);
  }
}

// EXIT pressed again while the exit script and the maintenance run (an impatient operator,
// a touch screen's bounce) starts nothing: the exit runs once, and a shut-down asked for
// first still shuts the computer down.
TEST(ExitSequence, ASecondPressWhileTheExitRunsStartsNothing) {
  for (const bool shutdown : {false, true}) {
    SCOPED_TRACE(shutdown);
    ExitRun run;
    TestStation& t = run.t;
    t.clock->setNow(kMonday);
    t.write("DEBUG.txt", "");
    t->settings.setValue("power/shutdown", "poweroff");
    makeDatabase(t, "cutlist.mdb", 5, 400);
    bool pressedAgain = false;
    QTimer::singleShot(0, &run.menu, [&] {
      pressedAgain = true;
      run.menu.EXIT_Click();
    });
    if (shutdown) {
      t.dialogs->expect("Do you want to Shutdown System?", msgbox::Yes);
      run.menu.Form_KeyUp(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    } else {
      run.menu.EXIT_Click();
    }
    EXPECT_TRUE(pressedAgain);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(logLines(t, "START_STOP.log").filter("EXIT-").size(), 1);
    const QString errors = QString::fromLatin1(t.read("error.log"));
    EXPECT_FALSE(errors.contains("Compact")) << errors.toStdString();
    EXPECT_EQ(errors.contains("ShutdownWindows"), shutdown) << errors.toStdString();
    EXPECT_EQ(rowCount(t, "cutlist.mdb"), 5);
  }
}

// Ctrl+Alt+S typed on the main menu, answered Yes: the computer is asked to shut down once.
// The key's release, not taken by the button that had the focus, goes on to the menu itself
// after the exit has closed every screen; it asked "Do you want to Shutdown System?" again
// there, from a menu the exit had already closed.
TEST(ExitSequence, TheShutDownKeyAsksOnceAndTheExitRunsOnce) {
  ExitRun run;
  TestStation& t = run.t;
  t->settings.setValue("power/shutdown", "poweroff");
  QApplication::setActiveWindow(&run.menu);
  run.menu.home->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), run.menu.home);
  t.dialogs->expect("Do you want to Shutdown System?", msgbox::Yes);
  QTest::keyClick(run.menu.home, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(t.dialogs->seen().size(), 1u) << t.dialogs->seenTexts().join('|').toStdString();
  EXPECT_EQ(logLines(t, "START_STOP.log").filter("EXIT-").size(), 1);
  EXPECT_FALSE(run.menu.isVisible());
}

// The main menu's close box pressed while the maintenance runs: the menu stays until the
// exit has done its work and closes it (it was deleted under the running exit, which went on
// to read it).
TEST(ExitSequence, CloseBoxDuringTheMaintenanceWaitsForTheExit) {
  ExitRun run;
  TestStation& t = run.t;
  t.clock->setNow(kMonday);
  makeDatabase(t, "cutlist.mdb", 5, 400);
  auto* menu = new Main_menu(*t);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->show();
  QString logAtDestroy;
  QObject::connect(menu, &QObject::destroyed,
                   [&] { logAtDestroy = QString::fromLatin1(t.read("START_STOP.log")); });
  // Pressed again and again from the first events the exit lets run.
  std::function<void()> pressClose = [&] {
    if (!menu->close()) QTimer::singleShot(0, menu, pressClose);
  };
  QTimer::singleShot(0, menu, pressClose);
  ASSERT_TRUE(Exit_Sequence(*t, *menu));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(logAtDestroy.contains("EXIT-")) << logAtDestroy.toStdString();
  EXPECT_TRUE(logLines(t, "compact.log").last().endsWith("Compact -- COMPLETE"));
}

TEST(ExitSequence, ShutsTheSerialNetworkDownOutsideDemonstrationMode) {
  for (const qint16 demo : {qint16(0), qint16(1)}) {
    ExitRun run(3);
    run.st.shell.DEMO = demo;
    ASSERT_TRUE(run.network().isOpen());
    ASSERT_TRUE(Exit_Sequence(run.st, run.menu));
    EXPECT_EQ(run.network().isOpen(), demo != 0) << demo;
  }
}

// The disk fills up during the exit's maintenance: a copy that finds no room is dropped, and
// every database stays whole under its name, as it was; the maintenance goes on to its end.
TEST(ExitSequence, ADiskWithoutRoomForTheCopiesLeavesEveryDatabaseAsItWas) {
  TestStation t;
  t.clock->setNow(kMonday);
  makeDatabase(t, "cutlist.mdb", 3000, 1000);
  makeDatabase(t, "pattern.mdb", 2000);
  makeDatabase(t, "OPTIONS.MDB", 10, 400);
  const QByteArray cutlist = t.read("cutlist.mdb"), pattern = t.read("pattern.mdb");
  const qint64 options = QFileInfo(t.path("OPTIONS.MDB")).size();
  // Room for the small options database's copy and the log, none for the large ones.
  const auto ran = Run_With_File_Limit(64 * 1024, [&] {
    Compact_Databases(*t);
    return true;
  });
  ASSERT_EQ(ran, std::optional<bool>(true));
  EXPECT_EQ(t.read("cutlist.mdb"), cutlist);
  EXPECT_EQ(t.read("pattern.mdb"), pattern);
  EXPECT_LT(QFileInfo(t.path("OPTIONS.MDB")).size(), options);
  EXPECT_EQ(rowCount(t, "OPTIONS.MDB"), 10);
  EXPECT_EQ(QDir(t.dir.path()).entryList({"~*"}, QDir::Files), QStringList());
  EXPECT_TRUE(logLines(t, "compact.log").last().endsWith("Compact -- COMPLETE"));
}

const char* kCompactFolder = "CUTLINE_COMPACT_WRITER";

// The child's side of the test below: the exit's database maintenance, over and over, until
// it is killed.
TEST(CompactWriter, CompactsUntilKilled) {
  const auto st = Test_Child_Station(kCompactFolder);
  if (!st) GTEST_SKIP() << "runs only as the child of CompactCrash";
  for (;;) Compact_Databases(*st);
}

// The exit killed anywhere in its maintenance (power lost, program ended) leaves every
// database whole under its name with every row, and the copy of the options database,
// with the operators' passwords, is never readable by the other users of the computer, not
// even while it is being made.
TEST(CompactCrash, AKilledCompactionLosesNothingAndShowsNoPasswords) {
  TestStation t;
  t.clock->setNow(kMonday);
  makeDatabase(t, "cutlist.mdb", 3000, 3000);
  makeDatabase(t, "pattern.mdb", 2000);
  makeDatabase(t, "OPTIONS.MDB", 4000, 1000);
  ASSERT_TRUE(QFile::setPermissions(t.path("OPTIONS.MDB"), QFile::ReadOwner | QFile::WriteOwner));
  const QDir folder(t.dir.path());
  QSet<QString> exposed;
  const auto watch = [&] {
    for (const QFileInfo& copy : folder.entryInfoList({"~OPTIONS.MDB.*"}, QDir::Files)) {
      if (copy.permissions() & (QFile::ReadGroup | QFile::ReadOther)) exposed << copy.fileName();
    }
  };
  QRandomGenerator random(20261217);
  for (int kill = 0; kill < 6; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        Test_Child{"CompactWriter.CompactsUntilKilled", kCompactFolder, t.dir.path()}, random,
        1500000, watch));
    watch();
    EXPECT_TRUE(exposed.isEmpty()) << exposed.values().join(", ").toStdString();
    EXPECT_EQ(rowCount(t, "cutlist.mdb"), 3000);
    EXPECT_EQ(rowCount(t, "pattern.mdb"), 2000);
    EXPECT_EQ(rowCount(t, "OPTIONS.MDB"), 4000);
    EXPECT_EQ(QFile::permissions(t.path("OPTIONS.MDB")) & (QFile::ReadGroup | QFile::ReadOther),
              QFileDevice::Permissions());
  }
  // The next exit clears what the killed ones left.
  Compact_Databases(*t);
  EXPECT_EQ(folder.entryList({"~*"}, QDir::Files), QStringList());
}

}  // namespace

// EXIT pressed while File > BACKUP Database copies the databases to the server (the copy lets
// events run between files): the exit runs, and the main menu goes once the backup has
// returned. It was deleted under the backup, which went on in the menu's File menu.
TEST(ExitSequence, ExitDuringAMenuBackupClosesTheMenuAfterTheBackup) {
  ExitRun run;
  TestStation& t = run.t;
  Station& st = run.st;
  Wire_Station(st);
  st.shell.STATION_NAME = "ST1";
  st.shell.NETWORK_DOWN = 0;
  ASSERT_TRUE(QDir().mkpath(t.path("server/ST1/DATABASE")));
  st.settings.setDriveFolder('G', t.path("server"));
  makeDatabase(t, "cutlist.mdb", 5);
  makeDatabase(t, "pattern.mdb", 3);
  auto* menu = new Main_menu(st);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->show();
  QAction* backup = nullptr;
  for (QAction* item : menu->findChildren<QAction*>())
    if (item->text() == "BACKUP Database") backup = item;
  ASSERT_TRUE(backup);
  t.dialogs->expect("ENTER PASSKEY", msgbox::Ok, "4321")
      .expect("Do you want to BACKUP the Database?", msgbox::Yes)
      .expect("DATABASES SAVED", msgbox::Ok);
  bool backingUp = true, goneDuringBackup = false;
  const QPointer<Main_menu> alive(menu);
  QObject::connect(menu, &QObject::destroyed, [&] { goneDuringBackup = backingUp; });
  QTimer::singleShot(0, menu, [&] { menu->EXIT->click(); });
  backup->trigger();
  backingUp = false;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(goneDuringBackup);
  EXPECT_FALSE(alive) << "the exit closed the menu";
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_TRUE(logLines(t, "START_STOP.log").last().startsWith("EXIT-"));
  EXPECT_TRUE(QFile::exists(t.path("server/ST1/DATABASE/cutlist.mdb")));
}

// EXIT pressed while the start-up script runs (the menu's buttons act meanwhile) ends the start
// there: no homing follows the exit, and the menu closes once the start-up has returned. The
// menu was deleted under the start-up, which went on to home the machine through it.
TEST(ExitSequence, ExitDuringTheStartupScriptEndsTheStart) {
  ExitRun run;
  TestStation& t = run.t;
  Station& st = run.st;
  t.write("CUEPLAN/STARTUP.SCR", MachineScript("STARTUP.SCR", {"DELAY SEC: 1", "DELAY SEC: 1"}));
  st.machine.MACHINE_HOMED = 0;
  auto* menu = new Main_menu(st);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->show();
  const QPointer<Main_menu> alive(menu);
  bool starting = true, goneWhileStarting = false;
  QObject::connect(menu, &QObject::destroyed, [&] { goneWhileStarting = starting; });
  QTimer::singleShot(0, menu, [&] { menu->EXIT->click(); });
  menu->Timer2_Timer();
  starting = false;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(goneWhileStarting);
  EXPECT_FALSE(alive) << "the exit closed the menu";
  EXPECT_TRUE(logLines(t, "START_STOP.log").last().startsWith("EXIT-"));
  EXPECT_EQ(st.machine.MACHINE_HOMED, 0) << "no homing after the exit";
  EXPECT_TRUE(t.dialogs->seen().empty()) << t.dialogs->seenTexts().join('|').toStdString();
}
