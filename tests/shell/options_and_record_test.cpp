#include <gtest/gtest.h>

#include <unistd.h>
#include <QFile>
#include <QRandomGenerator>
#include <functional>
#include <utility>

#include "common/file_size_limit.h"
#include "common/kill_child.h"

#include "platform/db/database.h"
#include "services/codepage.h"
#include "shell/database_tables.h"
#include "shell/kelvane.h"
#include "shell/options_row.h"
#include "shell/parameter_files.h"
#include "shell_test_support.h"

namespace {

// A station after its first start, with the message of the missing vro2.ini answered.
void firstStart(TestStation& t) {
  t.dialogs->expect("Unable to LOAD INITIIALIZE DATA", msgbox::Ok);
  Load_Kelvane(*t);
}

QVariant optionsColumn(TestStation& t, const QString& column) {
  Database db;
  if (!db.open(t.path("OPTIONS.mdb"))) return {};
  return db.scalar("SELECT " + quoteIdentifier(column) + " FROM OPTIONS");
}

TEST(OptionsRow, OverridesTheParameterFilesAndTheRecord) {
  TestStation t;
  firstStart(t);
  Station& st = *t;
  st.shell.params.PRINT_LABELS = 1;
  st.shell.params.NETWORK_PATH = "D:\\ORDERS";
  st.shell.options.HIDDEN_MENU = 0;
  ASSERT_TRUE(Update_defaults(st));
  EXPECT_EQ(optionsColumn(t, "Print_Labels").toInt(), -1);
  EXPECT_EQ(optionsColumn(t, "hidden_menu").toInt(), 0);

  // The record says demo, the row says not: the row wins.
  st.shell.DEMO = 1;
  ASSERT_TRUE(WriteKelvane(st));
  restart(t);
  Load_Kelvane(*t);
  EXPECT_EQ((*t).shell.DEMO, 1);
  Load_Defaults(*t);
  EXPECT_EQ((*t).shell.DEMO, 0);
  EXPECT_EQ((*t).shell.params.PRINT_LABELS, -1);
  EXPECT_EQ((*t).shell.params.NETWORK_PATH, "D:\\ORDERS");
  EXPECT_EQ((*t).shell.options.HIDDEN_MENU, 0);
  EXPECT_EQ((*t).shell.options.DROPS_FIRST, -1);

  Set_Demo_On(*t);
  EXPECT_EQ(optionsColumn(t, "DEMO").toInt(), -1);
  Set_Demo_Off(*t);
  EXPECT_EQ(optionsColumn(t, "DEMO").toInt(), 0);
}

TEST(OptionsRow, MissingRowIsReportedOnceAndMadeAgain) {
  TestStation t;
  firstStart(t);
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("OPTIONS.mdb")));
    ASSERT_TRUE(db.exec("DELETE FROM OPTIONS"));
  }
  restart(t);
  Load_Kelvane(*t);
  (*t).shell.params.MFG_NAME[0] = "FROM FILE";
  t.dialogs->expect("OPTIONS DATABASE ERROR", msgbox::Ok);
  Load_Defaults(*t);  // vro2.ini exists now: no other message
  EXPECT_EQ(optionsColumn(t, "DROPS_FIRST").toInt(), -1);

  // The next start reads the row again without a message.
  restart(t);
  Load_Kelvane(*t);
  Load_Defaults(*t);
}

// However the file is damaged, it is kept as OPTIONS.mdb.bad and the copy takes its place:
// also when its first page still opens and only the pages of the row cannot be read. The
// operator is told which file, why, and where it was kept.
TEST(OptionsRow, DamagedDatabaseIsRestoredFromItsCopy) {
  const std::vector<std::pair<const char*, std::function<QByteArray(QByteArray)>>> damages{
      {"not a database", [](QByteArray) { return QByteArray(2048, 'z'); }},
      {"truncated", [](QByteArray b) { return b.left(b.size() / 3); }},
      {"pages after the first overwritten",
       [](QByteArray b) {
         for (qsizetype i = 4096; i < b.size(); ++i) b[i] = char(i * 7);
         return b;
       }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    TestStation t;
    firstStart(t);
    ASSERT_TRUE(QFile::copy(t.path("OPTIONS.mdb"), t.path("OPTIONS.mak")));
    {
      Database mak;
      ASSERT_TRUE(mak.open(t.path("OPTIONS.mak")));
      ASSERT_TRUE(mak.createTable("CUTTER", {{"NAME", ColumnType::Text, 50, {}}}));
    }
    const QByteArray damaged = damage(t.read("OPTIONS.mdb"));
    t.write("OPTIONS.mdb", damaged);
    restart(t);
    Load_Kelvane(*t);
    t.dialogs->expect("OPTIONS DATABASE ERROR", msgbox::Ok);
    const QString named = "THE DATABASE " + t.path("OPTIONS.mdb") + " CANNOT BE READ.\n";
    t.dialogs->expect(named, msgbox::Ok);
    Load_Defaults(*t);
    EXPECT_TRUE(t.dialogs->seenTexts().last().endsWith(
        "\nIT IS KEPT AS OPTIONS.mdb.bad; ITS COPY OPTIONS.mak TAKES ITS PLACE."))
        << t.dialogs->seenTexts().last().toStdString();
    EXPECT_EQ(t.read("OPTIONS.mdb.bad"), damaged);
    Database db;
    ASSERT_TRUE(db.open(t.path("OPTIONS.mdb")));
    EXPECT_TRUE(db.tableExists("CUTTER"));
    EXPECT_FALSE(db.scalar("SELECT count(*) FROM OPTIONS").isNull());
    db.close();

    // Damaged again later: the file kept the first time stays, the second is kept beside it.
    const QByteArray again = damage(t.read("OPTIONS.mdb"));
    t.write("OPTIONS.mdb", again);
    restart(t);
    Load_Kelvane(*t);
    t.dialogs->expect("OPTIONS DATABASE ERROR", msgbox::Ok);
    t.dialogs->expect(named, msgbox::Ok);
    Load_Defaults(*t);
    EXPECT_TRUE(t.dialogs->seenTexts().last().contains("IT IS KEPT AS OPTIONS.mdb.bad-2;"));
    EXPECT_EQ(t.read("OPTIONS.mdb.bad"), damaged);
    EXPECT_EQ(t.read("OPTIONS.mdb.bad-2"), again);
  }
}

// An options database that another program holds locked is not damaged: it is named with
// the reason and stays in its place, with the operators' options in it, for the next start.
TEST(OptionsRow, LockedDatabaseIsNamedAndLeftInItsPlace) {
  TestStation t;
  firstStart(t);
  ASSERT_TRUE(QFile::copy(t.path("OPTIONS.mdb"), t.path("OPTIONS.mak")));
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("OPTIONS.mdb")));
    ASSERT_TRUE(db.exec("UPDATE OPTIONS SET MFG_NAME = 'NORTH PLANT'"));
  }
  const QByteArray before = t.read("OPTIONS.mdb");
  DbError error;
  const int lock = lockDatabaseFile(t.path("OPTIONS.mdb"), true, error);
  ASSERT_GE(lock, 0);
  restart(t);
  Load_Kelvane(*t);
  t.dialogs->expect("OPTIONS DATABASE ERROR", msgbox::Ok);
  t.dialogs->expect("THE DATABASE " + t.path("OPTIONS.mdb") + " CANNOT BE READ.\nThe database",
                    msgbox::Ok);
  Load_Defaults(*t);
  ::close(lock);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(t.read("OPTIONS.mdb"), before);
  EXPECT_FALSE(QFile::exists(t.path("OPTIONS.mdb.bad")));

  restart(t);
  Load_Kelvane(*t);
  Load_Defaults(*t);
  EXPECT_EQ((*t).shell.params.MFG_NAME[0], "NORTH PLANT");

  // A lock that ends while OPTIONS DATABASE ERROR is up: the row is read once it is answered.
  int held = lockDatabaseFile(t.path("OPTIONS.mdb"), true, error);
  ASSERT_GE(held, 0);
  restart(t);
  Load_Kelvane(*t);
  (*t).shell.params.MFG_NAME[0] = "FROM FILE";
  t.dialogs->onAsk = [&](const DialogRequest&) {
    if (held >= 0) ::close(std::exchange(held, -1));
  };
  t.dialogs->expect("OPTIONS DATABASE ERROR", msgbox::Ok);
  Load_Defaults(*t);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ((*t).shell.params.MFG_NAME[0], "NORTH PLANT");
  EXPECT_EQ(t.read("OPTIONS.mdb"), before);
}

const char* const kOptionsVariable = "CUTLINE_OPTIONS_WRITER";

// The child of the test below: makes OPTIONS.mdb anew as a first start does, again and again
// until it is killed.
TEST(OptionsWriter, WritesUntilKilled) {
  const auto st = Test_Child_Station(kOptionsVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of AKilledFirstStartLeavesAWholeRowOrNone";
  Parameters& p = st->shell.params;
  p.OPTIMIZE = -1;
  p.PRINT_LABELS = 1;
  p.TRIM_FLAG = 1;
  p.DROP_TRACKING = -1;
  p.NETWORK_PATH = "D:\\ORDERS";
  const QString path = st->files.path("OPTIONS.mdb");
  for (;;) {
    QFile::remove(path);
    Check_Options_DB(*st);
  }
}

// Killed while it makes the options database, a first start leaves the row with every option
// it was given, or no row at all (which the next start makes): never a row whose later columns
// are still empty, which the next start would read as optimizing, labels and tracking off.
TEST(OptionsRow, AKilledFirstStartLeavesAWholeRowOrNone) {
  TestStation t;
  QRandomGenerator random(1217);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"OptionsWriter.WritesUntilKilled", kOptionsVariable, t.dir.path()}, random, 300000));
    Database db;
    if (!QFile::exists(t.path("OPTIONS.mdb"))) continue;
    ASSERT_TRUE(db.open(t.path("OPTIONS.mdb")));
    ASSERT_TRUE(db.quickCheck());
    if (!db.tableExists("OPTIONS")) continue;
    auto q = db.select(
        "SELECT OPTIMIZE, NETWORK_PATH, Print_Labels, TRIM_FLAG, DROP_TRACKING FROM OPTIONS");
    ASSERT_TRUE(q);
    if (!q->next()) continue;
    QStringList row;
    for (int i = 0; i < 5; ++i) row << q->value(i).toString();
    EXPECT_EQ(row.join(' ').toStdString(), "-1 D:\\ORDERS -1 -1 -1");
  }
}

// A new station whose disk has room for an empty database but not for its options: nothing is
// left as OPTIONS.mdb. The empty file stayed, and every later start, with room again, took it as
// its options database and never brought in OPTIONS.mak (its options, labels and tables).
TEST(OptionsRow, ADatabaseTheDiskHasNoRoomToFillIsNotLeftBehind) {
  TestStation t;
  // Two pages: the new file's first page is written, its table's page is refused.
  EXPECT_EQ(Run_With_File_Limit(6000,
                                [&] {
                                  t.dialogs->expect("", msgbox::Ok);
                                  Check_Options_DB(*t);
                                  return t.dialogs->allAnswered();
                                }),
            true);
  EXPECT_FALSE(QFile::exists(t.path("OPTIONS.mdb")));
  EXPECT_FALSE(QFile::exists(t.path("OPTIONS.mdb-journal")));

  // With room, the same step makes the database with its row.
  Check_Options_DB(*t);
  EXPECT_EQ(optionsColumn(t, "DROPS_FIRST").toInt(), -1);
}

TEST(MachineRecord, FieldsRoundAndKeepTheirBytes) {
  const struct {
    const char* key;
    float offset;
    qint32 storedKey;
    qint16 storedOffset;
  } cases[] = {
      {"517", 2.5f, 517, 2},
      {"abc", 3.5f, 0, 4},
      {"12.5x", -0.5f, 12, 0},
  };
  for (const auto& c : cases) {
    TestStation t;
    // A longer file keeps its bytes beyond the record; the reserved fields are kept.
    QByteArray old(44, '\0');
    old[0] = 7;
    old[6] = 9;
    old[42] = 'Q';
    t.write("kelvane.fle", old);
    ASSERT_TRUE(ReadKelvane(*t));
    (*t).shell.machineRecord.MyKey = c.key;
    (*t).shell.machineRecord.Offset_Correction = c.offset;
    ASSERT_TRUE(WriteKelvane(*t));
    const QByteArray b = t.read("kelvane.fle");
    ASSERT_EQ(b.size(), 44);
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(b[6], 9);
    EXPECT_EQ(b[42], 'Q');
    restart(t);
    ASSERT_TRUE(ReadKelvane(*t));
    EXPECT_EQ((*t).shell.machineRecord.MyKey, QString::number(c.storedKey)) << c.key;
    EXPECT_EQ((*t).shell.machineRecord.Offset_Correction, c.storedOffset) << c.key;
  }
}

TEST(MachineRecord, DefaultsFollowTheMergeMaskAndThePasskeySetting) {
  TestStation t;
  (*t).shell.params.MERGE_MASK = "*.dat";
  (*t).settings.setValue("security/master_passkey", "9911");
  Default_Kelvane(*t);
  EXPECT_EQ((*t).shell.machineRecord.AUTOMATIC, 0);
  EXPECT_EQ((*t).shell.machineRecord.WND_LIST_MODE, 0);
  EXPECT_EQ((*t).shell.machineRecord.MyKey, "9911");
  (*t).shell.params.MERGE_MASK = "x.Wnd";
  Default_Kelvane(*t);
  EXPECT_EQ((*t).shell.machineRecord.AUTOMATIC, 1);
  Default_Kelvane_Customer(*t);
  EXPECT_EQ((*t).shell.machineRecord.Mfg_Number, 25);
  EXPECT_EQ((*t).shell.params.MFG_NAME[0], "QUENTHOLME");
}

// A record cut short keeps what it holds whole; the rest is a new record's, so the station
// still has an axis and its master passkey still opens the locks. The operator is told and
// the file is left as it is.
TEST(MachineRecord, IncompleteRecordTakesNewRecordValuesForWhatItLacks) {
  QByteArray whole(40, '\0');
  whole[4] = 1;    // DUAL
  whole[10] = 2;   // Max_Axis
  whole[24] = 99;  // MyKey 99
  whole[38] = 10;  // Mfg_Number
  const struct {
    int bytes;
    qint16 dual, axes;
    const char* key;
  } cases[] = {{0, 0, 1, "517"}, {12, 1, 2, "517"}, {26, 1, 2, "517"}, {28, 1, 2, "99"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TestStation t;
    t.write("kelvane.fle", whole.left(c.bytes));
    t.dialogs->expect("kelvane.fle IS INCOMPLETE", msgbox::Ok);
    ASSERT_TRUE(ReadKelvane(*t));
    EXPECT_TRUE(t.dialogs->allAnswered());
    const MACHINE_RECORD& r = (*t).shell.machineRecord;
    EXPECT_EQ(r.DUAL, c.dual);
    EXPECT_EQ(r.Max_Axis, c.axes);
    EXPECT_EQ(r.MyKey, c.key);
    EXPECT_EQ(r.Mfg_Number, 0);
    EXPECT_FLOAT_EQ(r.Program_Ver, 1.1f);
    EXPECT_EQ(t.read("kelvane.fle"), whole.left(c.bytes));
  }
}

TEST(MachineRecord, OutOfRangeValuesFailWithoutWriting) {
  TestStation t;
  QByteArray b(40, '\0');
  b[28] = 0x00;
  b[29] = char(0x80);  // 32768 does not fit the 16-bit decimal flag
  b[38] = 25;
  t.write("kelvane.fle", b);
  EXPECT_FALSE(ReadKelvane(*t));
  EXPECT_EQ((*t).shell.machineRecord.Mfg_Number, 0);  // not reached
  (*t).shell.machineRecord.MyKey = "99999999999";
  EXPECT_FALSE(WriteKelvane(*t));
  EXPECT_EQ(t.read("kelvane.fle"), b);
}

// A record there that could not be read (another user's file, a field out of range) is not
// written over with the values held in its place: the options screen's DONE wrote them, and
// the station lost its build code, its axes and its master passkey. Once read, it is written.
TEST(MachineRecord, ARecordThatCouldNotBeReadIsNotWrittenOver) {
  TestStation t;
  QByteArray b(40, '\0');
  b[10] = 2;           // Max_Axis
  b[24] = 99;          // MyKey
  b[29] = char(0x80);  // a decimal flag out of range
  b[38] = 25;          // Mfg_Number
  t.write("kelvane.fle", b);
  EXPECT_FALSE(ReadKelvane(*t));
  EXPECT_FALSE(WriteKelvane(*t));
  EXPECT_EQ(t.read("kelvane.fle"), b);
  b[29] = 0;
  t.write("kelvane.fle", b);
  ASSERT_TRUE(ReadKelvane(*t));
  (*t).shell.machineRecord.Max_Axis = 3;
  ASSERT_TRUE(WriteKelvane(*t));
  restart(t);
  ASSERT_TRUE(ReadKelvane(*t));
  EXPECT_EQ((*t).shell.machineRecord.Max_Axis, 3);
  EXPECT_EQ((*t).shell.machineRecord.Mfg_Number, 25);
  EXPECT_EQ((*t).shell.machineRecord.MyKey, "99");
}

// A record the disk has no room for is refused and the old one stays: an empty kelvane.fle took
// its place, and the next start began as a new station.
TEST(MachineRecord, ARecordTheDiskHasNoRoomForLeavesTheOldOne) {
  TestStation t;
  QByteArray b(40, '\0');
  b[24] = 5;
  b[38] = 25;
  t.write("kelvane.fle", b);
  ASSERT_TRUE(ReadKelvane(*t));
  (*t).shell.machineRecord.MyKey = "777";
  EXPECT_EQ(Run_With_File_Limit(0, [&] { return WriteKelvane(*t); }), false);
  EXPECT_EQ(t.read("kelvane.fle"), b);
}

TEST(TableLister, CountsAndNamesEachFollowedByCharacter250) {
  TestStation t;
  const QString mark = QString(cp1252Char(250));
  {
    Database other;
    ASSERT_TRUE(other.create(t.path("server.mdb")));
    ASSERT_TRUE(other.createTable("ORDER9", {{"NAME", ColumnType::Text, 50, {}}}));
    Database db;
    ASSERT_TRUE(db.create(t.path("cutlist.mdb")));
    for (const char* name :
         {"RECUTS", "ORDER1", "CutlistLINK", "FINAL_LIST0", "MSysTemp", "mycutlist"}) {
      ASSERT_TRUE(db.createTable(name, {{"NAME", ColumnType::Text, 50, {}}}));
    }
    ASSERT_TRUE(db.createLink("Report", ";DATABASE=" + t.path("server.mdb"), "ORDER9"));
    ASSERT_TRUE(db.createQuery("Q1", "SELECT * FROM ORDER1"));
    Database empty;
    ASSERT_TRUE(empty.create(t.path("empty.mdb")));
  }
  EXPECT_EQ(GET_ADO_DATABASE_TABLES(*t, t.path("cutlist.mdb")),
            "2" + mark + "ORDER1" + mark + "RECUTS" + mark);
  EXPECT_EQ(GET_ADO_DATABASE_TABLES(*t, "CUTLIST.MDB"),
            "2" + mark + "ORDER1" + mark + "RECUTS" + mark);
  EXPECT_EQ(GET_ADO_DATABASE_TABLES(*t, t.path("empty.mdb")), "0" + mark);
  EXPECT_EQ(GET_ADO_DATABASE_TABLES(*t, t.path("none.mdb")), "");
  EXPECT_EQ(GET_ADO_DATABASE_TABLES(*t, "G:\\VRO_REPORT.MDB"), "");  // drive not set up
}

}  // namespace
