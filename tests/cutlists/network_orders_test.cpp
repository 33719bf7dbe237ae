#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "common/kill_child.h"
#include "common/test_station.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/network_orders.h"
#include "platform/db/database.h"

namespace {

CUTLIST_RECORD row(const QString& name, const QString& batch, int qty, int cut) {
  CUTLIST_RECORD r;
  r.NAME = name;
  r.BATCH = batch;
  r.QTY = qint16(qty);
  r.QTY_CUT = qint16(cut);
  r.LENGTH = 30;
  return r;
}

// Rows as "name batch cut/qty" texts, in stored order.
QStringList rowsOf(Database& db, const QString& list) {
  QStringList out;
  for (const CUTLIST_RECORD& r : readCutlistRows(db, list, "rowid"))
    out << QString("%1 %2 %3/%4").arg(r.NAME, r.BATCH).arg(r.QTY_CUT).arg(r.QTY);
  return out;
}

// This station's lists, and another station's cut lists reached as drive M:.
struct BatchTransfer : ::testing::Test {
  TestStation t;
  Station& st = *t;
  QTemporaryDir other;

  void SetUp() override {
    makeList(st, "ALPHA", {row("A1", "7", 4, 1)});
    makeList(st, "JOB",
             {row("J1", "5", 4, 4), row("J2", "50", 2, 0), row("J3", "5A", 3, 3),
              row("J4", "6", 2, 0), row("J5", "x5", 2, 0)});
    makeList(st, "LATER", {row("L1", "5", 2, 0)});
    st.settings.setDriveFolder('M', other.path());
    Database remote;
    ASSERT_TRUE(remote.create(other.filePath("cutlist.MDB")));
    ASSERT_TRUE(makeCutlistTable(st, remote, {"JOB", false}));
    ASSERT_TRUE(appendCutlistRows(remote, "JOB", {row("R1", "5", 9, 9), row("R2", "7", 1, 0)}));
  }

  void makeList(Station& s, const QString& name, const std::vector<CUTLIST_RECORD>& rows) {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(s, db));
    ASSERT_TRUE(makeCutlistTable(s, db, {name, false}));
    ASSERT_TRUE(appendCutlistRows(db, name, rows));
  }
  QStringList local(const QString& list) {
    Database db;
    openCutlistDatabase(st, db);
    return rowsOf(db, list);
  }
  QStringList remote(const QString& list) {
    Database db;
    db.open(other.filePath("cutlist.MDB"));
    return rowsOf(db, list);
  }
  void answer(const QString& batch, const QString& station = {}) {
    t.dialogs->expect("ENTER THE BATCH NUMBER", msgbox::Ok, batch);
    if (!station.isEmpty())
      t.dialogs->expect("Enter the Station To Transfer Batches to.", msgbox::Ok, station);
  }
};

TEST_F(BatchTransfer, MovesTheBatchOfTheFirstListHoldingItAndMarksItCutHere) {
  answer("5", "LINE2");
  t.dialogs->expect("Batch Transferred.", msgbox::Ok);
  QUENTHOLME_TRANSFER_BATCH(st, 0);
  EXPECT_EQ(local("JOB"),
            (QStringList{"J1 5 4/4", "J2 50 2/2", "J3 5A 3/3", "J4 6 0/2", "J5 x5 0/2"}));
  EXPECT_EQ(local("LATER"), (QStringList{"L1 5 0/2"})) << "only the first list is handled";
  // The other station's rows of the batch are replaced; its other batches stay. A row of the
  // batch was not started here (J2), so the copies keep their counts.
  EXPECT_EQ(remote("JOB"), (QStringList{"R2 7 0/1", "J1 5 4/4", "J2 50 0/2", "J3 5A 3/3"}));
}

TEST_F(BatchTransfer, ABatchAllStartedHereArrivesWithNothingCut) {
  makeList(st, "AAA", {row("S1", "9", 3, 3), row("S2", "9", 2, 1)});
  st.cutlists.CURRENT_LIST = "JOB";
  answer("9", "LINE2");
  t.dialogs->expect("Batch Transferred.", msgbox::Ok);
  QUENTHOLME_TRANSFER_BATCH(st, 0);
  EXPECT_EQ(remote("AAA"), (QStringList{"S1 9 0/3", "S2 9 0/2"})) << "made there when missing";
  EXPECT_EQ(local("AAA"), (QStringList{"S1 9 3/3", "S2 9 2/2"}));
  EXPECT_EQ(st.cutlists.CURRENT_LIST, "JOB") << "the list in work here stays";
}

TEST_F(BatchTransfer, CompletingMarksTheBatchCutWithoutAStation) {
  answer("5");
  QUENTHOLME_TRANSFER_BATCH(st, -1);
  EXPECT_EQ(local("JOB"),
            (QStringList{"J1 5 4/4", "J2 50 2/2", "J3 5A 3/3", "J4 6 0/2", "J5 x5 0/2"}));
  EXPECT_EQ(remote("JOB"), (QStringList{"R1 5 9/9", "R2 7 0/1"}));
}

// A list named after an order file "Menú.csv": the character 250 (ú) in its name is the table
// list's own separator, which cut the name in two, so its batch was not found.
TEST_F(BatchTransfer, AListWhoseNameHoldsTheTableListsSeparatorIsSearchedToo) {
  const QString list = QString::fromUtf8("MEN\u00FA");
  makeList(st, list, {row("M1", "9", 3, 0), row("M2", "8", 2, 0)});
  answer("9");
  QUENTHOLME_TRANSFER_BATCH(st, -1);
  EXPECT_EQ(local(list), (QStringList{"M1 9 3/3", "M2 8 0/2"}));
  EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join('|').toStdString();
}

TEST_F(BatchTransfer, FailuresChangeNothing) {
  const QStringList before = local("JOB");
  struct Case {
    const char* what;
    QString batch, station;
    bool unsetDrive;
    QString message;
  } cases[] = {
      {"no list holds the batch", "8", "LINE2", false, "BATCH NOT FOUND"},
      {"no share for the station", "5", "LINE2", true, "Network Connection Failed."},
      {"a station name that is a path", "5", "..\\..\\etc", true, "Network Connection Failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st.settings.setDriveFolder('M', c.unsetDrive ? QString() : other.path());
    answer(c.batch, c.station);
    t.dialogs->expect(c.message, msgbox::Ok);
    QUENTHOLME_TRANSFER_BATCH(st, 0);
    EXPECT_EQ(local("JOB"), before);
    EXPECT_TRUE(t.dialogs->allAnswered());
  }
  // A damaged database on M: is not written to.
  st.settings.setDriveFolder('M', other.path());
  QFile damaged(other.filePath("cutlist.MDB"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write("not a database");
  damaged.close();
  answer("5", "LINE2");
  t.dialogs->expect("Network Cutlist Must Be Repaired.", msgbox::Ok);
  QUENTHOLME_TRANSFER_BATCH(st, 0);
  EXPECT_EQ(local("JOB"), before);
  // An empty answer ends at once.
  t.dialogs->expect("ENTER THE BATCH NUMBER", msgbox::Cancel);
  QUENTHOLME_TRANSFER_BATCH(st, 0);
}

// Shares of the stations LINE2 and LINE3, each holding an empty list JOB, mounted under `mounts`
// as the station's mount table tells; M: is not set.
void mountStations(Station& st, const QTemporaryDir& mounts) {
  for (const QString& station : {QString("LINE2"), QString("LINE3")}) {
    ASSERT_TRUE(QDir(mounts.path()).mkpath(station));
    Database db;
    ASSERT_TRUE(db.create(mounts.filePath(station + "/cutlist.MDB")));
    ASSERT_TRUE(makeCutlistTable(st, db, {"JOB", false}));
  }
  const QString table = mounts.filePath("mountinfo");
  QFile info(table);
  ASSERT_TRUE(info.open(QIODevice::WriteOnly));
  info.write(QString("40 22 0:44 / %1/LINE2 rw - cifs //LINE2/VRO3 rw\n"
                     "41 22 0:45 / %1/LINE3 rw - cifs //LINE3/VRO3 rw\n")
                 .arg(mounts.path())
                 .toUtf8());
  info.close();
  st.settings.setValue("network/mountTable", table);
  st.settings.setDriveFolder('M', QString());
}

// M: mapped by a transfer leads to the station typed for that transfer only: the next transfer
// to another station must not find the first station's cut lists still behind M:.
TEST_F(BatchTransfer, EachTransferReachesTheStationTypedForIt) {
  QTemporaryDir mounts;
  ASSERT_NO_FATAL_FAILURE(mountStations(st, mounts));
  auto there = [&](const QString& station) {
    Database db;
    db.open(mounts.filePath(station + "/cutlist.MDB"));
    return rowsOf(db, "JOB");
  };
  answer("5", "LINE2");
  t.dialogs->expect("Batch Transferred.", msgbox::Ok);
  QUENTHOLME_TRANSFER_BATCH(st, 0);
  answer("6", "LINE3");
  t.dialogs->expect("Batch Transferred.", msgbox::Ok);
  QUENTHOLME_TRANSFER_BATCH(st, 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(there("LINE2"), (QStringList{"J1 5 4/4", "J2 50 0/2", "J3 5A 3/3"}));
  EXPECT_EQ(there("LINE3"), (QStringList{"J4 6 0/2"}));
  EXPECT_FALSE(st.settings.driveFolder('M')) << "the connection is dropped after the transfer";
}

// Connecting M: answers through NETWORK_DOWN, which also tells whether the station's server is
// up: a transfer leaves it as it found it.
TEST_F(BatchTransfer, ATransferLeavesTheServerFlagAsItFoundIt) {
  QTemporaryDir mounts;
  ASSERT_NO_FATAL_FAILURE(mountStations(st, mounts));
  struct Case {
    const char* what;
    qint16 networkDown;
    QString station, message;
  } cases[] = {
      {"a station typed wrong, the server up", 0, "LINE9", "Network Connection Failed."},
      {"a station without a server", -1, "LINE2", "Batch Transferred."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st.shell.NETWORK_DOWN = c.networkDown;
    answer("5", c.station);
    t.dialogs->expect(c.message, msgbox::Ok);
    QUENTHOLME_TRANSFER_BATCH(st, 0);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(st.shell.NETWORK_DOWN, c.networkDown);
  }
}

// The list JOB of 300 rows, all in batch 5: what the transfer kill tests move.
void makeBatchOf300(Station& s) {
  std::vector<CUTLIST_RECORD> rows;
  for (int i = 0; i < 300; ++i) rows.push_back(row(QString("P%1").arg(i), "5", 2, 0));
  Database db;
  ASSERT_TRUE(openCutlistDatabase(s, db));
  ASSERT_TRUE(makeCutlistTable(s, db, {"JOB", false}));
  ASSERT_TRUE(appendCutlistRows(db, "JOB", rows));
}

// A child moving batch 5 to the other station round after round is killed at random: the rows
// leave here and arrive there together, never one without the other.
TEST(BatchTransferCrash, TheBatchLeavesAndArrivesTogether) {
  TestStation t;
  QTemporaryDir other;
  t->settings.setDriveFolder('M', other.path());
  ASSERT_NO_FATAL_FAILURE(makeBatchOf300(*t));
  {
    Database remote;
    ASSERT_TRUE(remote.create(other.filePath("cutlist.MDB")));
    ASSERT_TRUE(makeCutlistTable(*t, remote, {"JOB", false}));
  }
  QRandomGenerator random(20261216);
  for (int kill = 0; kill < 15; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(CUTLISTS_TRANSFER_WRITER, {t.dir.path()}, random, 200000));
    Database here, there;
    ASSERT_TRUE(openCutlistDatabase(*t, here));
    ASSERT_TRUE(there.open(other.filePath("cutlist.MDB")));
    ASSERT_TRUE(here.quickCheck());
    ASSERT_TRUE(there.quickCheck());
    EXPECT_EQ(here.scalar("SELECT count(*) FROM JOB").toInt(), 300);
    EXPECT_EQ(there.scalar("SELECT count(*) FROM JOB").toInt(), 300);
    ASSERT_EQ(here.scalar("SELECT count(DISTINCT QTY_CUT || '/' || REMARKS) FROM JOB").toInt(), 1);
    ASSERT_EQ(there.scalar("SELECT count(DISTINCT REMARKS) FROM JOB").toInt(), 1);
    const int round = here.scalar("SELECT REMARKS FROM JOB").toInt();
    const bool moved = here.scalar("SELECT QTY_CUT FROM JOB").toInt() == 2;
    // Marked for a round and not moved yet: the other station holds the round before.
    EXPECT_EQ(there.scalar("SELECT REMARKS FROM JOB").toInt(), moved ? round : round - 1);
  }
}

// A child sending batch 5 to LINE2, M: connected by each of its transfers, is killed at random
// (as a power cut would stop it while "Batch Transferred." waits): the next transfer, typed for
// LINE3, reaches LINE3, and M: is dropped after it.
TEST(BatchTransferCrash, TheNextTransferReachesTheStationTypedForIt) {
  TestStation t;
  QTemporaryDir mounts;
  ASSERT_NO_FATAL_FAILURE(mountStations(*t, mounts));
  ASSERT_NO_FATAL_FAILURE(makeBatchOf300(*t));
  const auto round = [&](const QString& at) {
    Database db;
    if (at.isEmpty())
      openCutlistDatabase(*t, db);
    else
      db.open(mounts.filePath(at + "/cutlist.MDB"));
    return db.scalar("SELECT group_concat(DISTINCT REMARKS) FROM JOB").toString();
  };
  QRandomGenerator random(20261217);
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(CUTLISTS_TRANSFER_WRITER, {t.dir.path()}, random, 200000));
    t.dialogs->expect("ENTER THE BATCH NUMBER", msgbox::Ok, "5");
    t.dialogs->expect("Enter the Station To Transfer Batches to.", msgbox::Ok, "LINE3");
    t.dialogs->expect("Batch Transferred.", msgbox::Ok);
    QUENTHOLME_TRANSFER_BATCH(*t, 0);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(round("LINE3"), round({})) << "the batch as it stands here went to LINE3";
    EXPECT_FALSE(t->settings.driveFolder('M'));
  }
}

struct Archive : ::testing::Test {
  TestStation t;
  Station& st = *t;

  void SetUp() override {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(makeCutlistTable(st, db, {"MERGE", false}));
    CUTLIST_RECORD r = row("M1", "0", 3, 2);
    r.BIN_INFO = "  B7 ";
    ASSERT_TRUE(appendCutlistRows(db, "MERGE", {r}));
  }
  void at(int year, int month, int day) {
    t.clock->setNow(QDateTime(QDate(year, month, day), QTime(10, 0)));
  }
  QStringList table(const QString& name) {
    Database db;
    openCutlistDatabase(st, db);
    QStringList out;
    auto q = db.select("SELECT NAME, BIN_INFO, QTY_CUT, BATCH FROM " + quoteIdentifier(name));
    while (q && q->next())
      out << QString("%1 [%2] %3 %4")
                 .arg(q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                      q->value(3).toString());
    return out;
  }
};

TEST_F(Archive, ADayAddsToItsWeekdayTableUntilTheNextWeek) {
  at(2026, 12, 14);  // a Monday: weekday 2
  ARCHIVE_CUTLIST(st, "MERGE");
  ARCHIVE_CUTLIST(st, "MERGE");
  EXPECT_EQ(table("xARCHIVE2"), (QStringList{"M1 [B7] 0 0", "M1 [B7] 0 0"}));
  at(2026, 12, 20);  // Sunday: weekday 1
  ARCHIVE_CUTLIST(st, "MERGE");
  EXPECT_EQ(table("xARCHIVE1"), (QStringList{"M1 [B7] 0 0"}));
  at(2026, 12, 21);  // the next Monday empties the Monday table first
  ARCHIVE_CUTLIST(st, "MERGE");
  EXPECT_EQ(table("xARCHIVE2"), (QStringList{"M1 [B7] 0 0"}));
}

TEST_F(Archive, TheCumulativeArchiveNumbersEachCopy) {
  at(2026, 12, 14);
  t.write("ini/ARCHIVE_ALL.ini", "3\r\n41\r\n");
  ARCHIVE_CUTLIST(st, "MERGE");
  ARCHIVE_CUTLIST(st, "MERGE");
  EXPECT_EQ(t.read("ini/ARCHIVE_ALL.ini").trimmed(), "43");
  EXPECT_EQ(table("xARCHIVE_ALL"), (QStringList{"M1 [  B7 ] 2 42", "M1 [  B7 ] 2 43"}));
  EXPECT_EQ(table("MERGE"), (QStringList{"M1 [  B7 ] 2 43"}));
}

}  // namespace
