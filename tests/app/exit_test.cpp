#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "app/exit_sequence.h"
#include "common/test_station.h"
#include "platform/db/database.h"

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

struct ExitRun {
  QStringList calls;
  bool asked = false;
  bool passkey = true;
  ExitControl control;

  explicit ExitRun(Station& st) {
    st.shell.MENU_BUSY = 0;
    st.shell.options.HIDDEN_MENU = 0;
    st.shell.hooks.READ_SCRIPT = [this](Station& s, const QString& name, qint16 rail) {
      calls << QString("%1 rail %2 halts %3%4%5%6")
                   .arg(name)
                   .arg(rail)
                   .arg(s.machine.AXIS_HALT[0])
                   .arg(s.machine.AXIS_HALT[1])
                   .arg(s.machine.AXIS_HALT[2])
                   .arg(s.machine.AXIS_HALT[3]);
    };
    st.shell.hooks.NMC_SHUTDOWN = [this](Station&) { calls << "NMC_SHUTDOWN"; };
    control.MENU_CHECK = [this] {
      asked = true;
      return passkey;
    };
    control.discardBarcode = [this] { calls << "discard"; };
    control.allowExit = [this] { calls << "allowExit"; };
    control.unloadAll = [this] { calls << "unloadAll"; };
    control.shutdown = [this](int flags) { calls << QString("shutdown %1").arg(flags); };
  }
};

TEST(ExitSequence, CompactsEveryDatabaseAndLogsTheExitOnAnOrdinaryDay) {
  TestStation t;
  t.clock->setNow(kMonday);
  makeDatabase(t, "cutlist.mdb", 5, 400);
  makeDatabase(t, "pattern.mdb", 3);
  makeDatabase(t, "VRO_REPORT.MDB", 4, 400);
  makeDatabase(t, "OPTIONS.MDB", 1);
  t.write("NEWCUT.MDB", "left over from an interrupted exit");
  const qint64 cutBefore = QFileInfo(t.path("cutlist.mdb")).size();
  const QByteArray reportBefore = t.read("VRO_REPORT.MDB");

  ExitRun run(*t);
  ASSERT_TRUE(Exit_Sequence(*t, run.control));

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

  // Every axis is stopped, rail 0 runs the exit script, then the screens close.
  EXPECT_EQ(run.calls, (QStringList{"EXIT.scr rail 0 halts 0111", "allowExit", "unloadAll"}));
  EXPECT_FALSE(run.asked);
  EXPECT_EQ(t->machine.AXIS_HALT[0], 1);
}

TEST(ExitSequence, WednesdayArchivesAndCompactsTheReportDatabase) {
  TestStation t;
  t.clock->setNow(kWednesday);
  makeDatabase(t, "VRO_REPORT.MDB", 4, 400);
  const qint64 before = QFileInfo(t.path("VRO_REPORT.MDB")).size();
  t->shell.machineRecord.Mfg_Number = 25;

  ExitRun run(*t);
  ASSERT_TRUE(Exit_Sequence(*t, run.control));
  const QStringList log = logLines(t, "compact.log");
  ASSERT_EQ(log.size(), 5);
  EXPECT_TRUE(log[2].endsWith("START--VRO_REPORT.MDB"));
  // The month's archive is made; ITEMS is no report table and keeps its rows.
  EXPECT_TRUE(QFile::exists(t.path("ARCHIVE/ARCHIVE1226.mdb")));
  EXPECT_EQ(rowCount(t, "VRO_REPORT.MDB"), 4);
  EXPECT_LT(QFileInfo(t.path("VRO_REPORT.MDB")).size(), before);
}

TEST(ExitSequence, ADatabaseHeldOpenElsewhereIsLeftAloneAndTheExitGoesOn) {
  TestStation t;
  t.clock->setNow(kMonday);
  makeDatabase(t, "cutlist.mdb", 5, 400);
  makeDatabase(t, "pattern.mdb", 3, 400);
  const QByteArray cutBefore = t.read("cutlist.mdb");
  const qint64 patternBefore = QFileInfo(t.path("pattern.mdb")).size();
  Database other;
  ASSERT_TRUE(other.open(t.path("cutlist.mdb")));

  ExitRun run(*t);
  ASSERT_TRUE(Exit_Sequence(*t, run.control));
  EXPECT_EQ(t.read("cutlist.mdb"), cutBefore);
  EXPECT_LT(QFileInfo(t.path("pattern.mdb")).size(), patternBefore);
  EXPECT_EQ(logLines(t, "compact.log").size(), 4);
  other.close();
  EXPECT_EQ(rowCount(t, "cutlist.mdb"), 5);
}

TEST(ExitSequence, NotcherBuildCompactsItsOwnListDatabase) {
  TestStation t;
  t.clock->setNow(kMonday);
  t->shell.machineRecord.Fabricate = 1;
  makeDatabase(t, "cutlist.mdb", 2, 400);
  makeDatabase(t, "notlist.mdb", 2, 400);
  const QByteArray cutBefore = t.read("cutlist.mdb");
  const qint64 notBefore = QFileInfo(t.path("notlist.mdb")).size();
  ExitRun run(*t);
  ASSERT_TRUE(Exit_Sequence(*t, run.control));
  EXPECT_EQ(t.read("cutlist.mdb"), cutBefore);
  EXPECT_LT(QFileInfo(t.path("notlist.mdb")).size(), notBefore);
  EXPECT_EQ(rowCount(t, "notlist.mdb"), 2);
}

TEST(ExitSequence, WhoIsAskedAndWhenTheExitDoesNotStart) {
  struct Case {
    const char* name;
    qint16 busy, hidden, build;
    QString barcode;
    bool shutdown, passkey;
    bool runs, asks;
  };
  const Case cases[] = {
      {"menu busy", -1, 0, 0, {}, false, true, false, false},
      {"open menu", 0, 0, 0, {}, false, true, true, false},
      {"high security, passkey right", 0, -1, 0, {}, false, true, true, true},
      {"high security, passkey wrong", 0, -1, 0, {}, false, false, false, true},
      {"shut-down asked", 0, -1, 0, {}, true, false, true, false},
      {"build 25 skips the passkey", 0, -1, 25, {}, false, false, true, false},
      {"build 25 with a scanned code", 0, 0, 25, "12345", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStation t;
    ExitRun run(*t);
    t->shell.MENU_BUSY = c.busy;
    t->shell.options.HIDDEN_MENU = c.hidden;
    t->shell.machineRecord.Mfg_Number = c.build;
    t->shell.BARCODE_BUFFER = c.barcode;
    run.control.shutdownRequested = c.shutdown;
    run.passkey = c.passkey;
    EXPECT_EQ(Exit_Sequence(*t, run.control), c.runs);
    EXPECT_EQ(run.asked, c.asks);
    EXPECT_EQ(QFile::exists(t.path("compact.log")), c.runs);
    EXPECT_EQ(run.calls.contains("discard"), !c.barcode.isEmpty());
    EXPECT_EQ(run.calls.contains("shutdown 1"), c.runs && c.shutdown);
  }
}

TEST(ExitSequence, ShutsTheSerialNetworkDownOutsideDemonstrationMode) {
  for (const qint16 demo : {qint16(0), qint16(1)}) {
    TestStation t;
    ExitRun run(*t);
    t->shell.CONTROLLER_TYPE = 3;
    t->shell.DEMO = demo;
    ASSERT_TRUE(Exit_Sequence(*t, run.control));
    EXPECT_EQ(run.calls.contains("NMC_SHUTDOWN"), demo == 0) << demo;
  }
}

}  // namespace
