#include <gtest/gtest.h>

#include "common/kill_child.h"
#include "common/test_station.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"

#include <QRandomGenerator>

namespace {

// The database of the station's lists, opened fresh.
struct Lists {
  explicit Lists(Station& st) { EXPECT_TRUE(db.open(cutlistDatabasePath(st))); }
  Database db;
};

void addRow(Station& st, const QString& list, const QString& name, int qty, int cut) {
  CUTLIST_RECORD r;
  r.NAME = name;
  r.QTY = qint16(qty);
  r.QTY_CUT = qint16(cut);
  Lists l(st);
  ASSERT_TRUE(appendCutlistRows(l.db, list, {r}));
}

ColumnDef column(Station& st, const QString& list, const QString& name) {
  Lists l(st);
  for (const auto& c : l.db.columns(list))
    if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c;
  return {};
}

}  // namespace

TEST(CutlistStore, NewListTakesTheColumnDefaults) {
  TestStation t;
  QString name = "ORDER.17";
  EXPECT_EQ(CREATE_CUTLIST_TABLE(*t, name), "ORDER_17");
  EXPECT_EQ(name, "ORDER_17");
  {
    Lists l(*t);
    ASSERT_TRUE(l.db.exec("INSERT INTO ORDER_17 DEFAULT VALUES"));
  }
  const auto rows = readCutlistRows(*t, "ORDER_17");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], CUTLIST_RECORD{});
  EXPECT_EQ(column(*t, "ORDER_17", "ORDER").size, 255);
}

// A list of an older layout (no ORDER, BATCH, bin, machine, pattern or sort columns) is read
// with those at the row's defaults, also when the order asked names one of them (the pull
// report sorts by BATCH), and takes added rows in the columns it holds.
TEST(CutlistStore, ListOfAnOlderLayoutIsReadAndWritten) {
  TestStation t;
  {
    Database db;
    ASSERT_TRUE(db.create(cutlistDatabasePath(*t)));
    ASSERT_TRUE(
        db.exec("CREATE TABLE JOB7 (NAME VARCHAR(50), FINISH VARCHAR(25), QTY SMALLINT, "
                "LENGTH FLOAT, REMARKS VARCHAR(255), QTY_CUT SMALLINT)"));
    ASSERT_TRUE(
        db.exec("INSERT INTO JOB7 VALUES ('JAMB', 'WHITE', 4, 35.5, 'R1', 1), "
                "('SILL', 'TAN', 2, 20.25, 'R2', 0)"));
  }
  CUTLIST_RECORD sill;
  sill.NAME = "SILL";
  sill.FINISH = "TAN";
  sill.QTY = 2;
  sill.LENGTH = 20.25f;
  sill.REMARKS = "R2";
  Lists l(*t);
  auto rows = readCutlistRows(l.db, "JOB7", "BATCH ASC, NAME DESC, rowid");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], sill);
  EXPECT_EQ(rows[1].NAME, "JAMB");
  EXPECT_EQ(rows[1].QTY_CUT, 1);

  CUTLIST_RECORD mull = sill;
  mull.NAME = "MULL";
  mull.ORDER = "ORD-9";  // the list has no place for it
  ASSERT_TRUE(appendCutlistRows(l.db, "JOB7", {mull}));
  rows = readCutlistRows(l.db, "JOB7", "rowid");
  ASSERT_EQ(rows.size(), 3u);
  mull.ORDER = "NONE";
  EXPECT_EQ(rows[2], mull);
}

TEST(CutlistStore, VariantsByBuildAndMode) {
  struct Case {
    const char* what;
    qint16 build, fabricate;
    QString list;
    bool manualRun;
    QString remarksDefault;
    ColumnType remarksType, batchType;
    bool loadDate;
  };
  const std::vector<Case> cases{
      {"build code 1 remarks", 1, 0, "L1", false, "_", ColumnType::Text, ColumnType::Text, false},
      {"notch lists", 0, 1, "N1", false, "\\\\", ColumnType::Text, ColumnType::Integer, true},
      {"plan with manual_run.txt", 0, 0, "Final_List0", true, "\\", ColumnType::Memo,
       ColumnType::Text, false},
      {"upper-case plan name", 0, 0, "FINAL_LIST0", true, "\\", ColumnType::Text, ColumnType::Text,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestStation t;
    t->shell.machineRecord.Mfg_Number = c.build;
    t->shell.machineRecord.Fabricate = c.fabricate;
    if (c.manualRun) t.write("manual_run.txt", "");
    QString name = c.list;
    ASSERT_EQ(CREATE_CUTLIST_TABLE(*t, name), c.list);
    const ColumnDef remarks = column(*t, c.list, "REMARKS");
    EXPECT_EQ(remarks.type, c.remarksType);
    EXPECT_EQ(remarks.defaultValue.toString(), c.remarksDefault);
    EXPECT_EQ(column(*t, c.list, "BATCH").type, c.batchType);
    EXPECT_EQ(!column(*t, c.list, "LoadDate").name.isEmpty(), c.loadDate);
    EXPECT_EQ(QFileInfo::exists(t.path("notlist.mdb")), c.fabricate == 1);
  }
}

TEST(CutlistStore, NameClashDialogue) {
  TestStation t;
  QString name = "CUTLIST";
  CREATE_CUTLIST_TABLE(*t, name);
  // CUTLIST again, answered No: CUTLIST1.
  t.dialogs->expect("The name already exists", msgbox::No);
  name = "CUTLIST";
  EXPECT_EQ(CREATE_CUTLIST_TABLE(*t, name), "CUTLIST1");

  // An existing list, answered No: replaced by an empty one, the screen let go first.
  addRow(*t, "CUTLIST1", "A", 1, 0);
  frmCUTLIST& screen = cutlistScreen(*t);
  screen.bindList("CUTLIST1");
  t.dialogs->expect("The name already exists", msgbox::No);
  name = "CUTLIST1";
  EXPECT_EQ(CREATE_CUTLIST_TABLE(*t, name), "CUTLIST1");
  EXPECT_TRUE(readCutlistRows(*t, "CUTLIST1").empty());
  EXPECT_NE(screen.model()->tableName(), "CUTLIST1");
  delete &screen;

  // Answered Yes: another name; the existing list stays as it was.
  addRow(*t, "CUTLIST1", "A", 1, 0);
  t.dialogs->expect("The name already exists", msgbox::Yes)
      .expect("Enter the list name", msgbox::Ok, "OTHER");
  name = "CUTLIST1";
  EXPECT_EQ(CREATE_CUTLIST_TABLE(*t, name), "OTHER");
  EXPECT_EQ(readCutlistRows(*t, "CUTLIST1").size(), 1u);

  // Build code 25 replaces without asking.
  t->shell.machineRecord.Mfg_Number = 25;
  name = "CUTLIST1";
  EXPECT_EQ(CREATE_CUTLIST_TABLE(*t, name), "CUTLIST1");
  EXPECT_TRUE(readCutlistRows(*t, "CUTLIST1").empty());

  // Without asking: CREATE_DB_CUTLIST_TABLE turns an existing CUTLIST into CUTLIST1.
  EXPECT_EQ(CREATE_DB_CUTLIST_TABLE(*t, "CUTLIST", cutlistDatabasePath(*t)), "CUTLIST1");
}

// Lists named after an order file or copied under a new name: the names of the work table,
// the plans and the re-cut list, in any letter case and whether the table is there yet or
// not, are taken. A list under such a name would be emptied by the next optimization or
// re-cut.
TEST(CutlistStore, ImportedAndCopiedListsNeverTakeAWorkTablesName) {
  for (const char* work : {"CUTLIST", "cutlist", "Final_List0", "recuts"}) {
    TestStation t;
    t.dialogs->expect("The name already exists", msgbox::No);
    QString name = work;
    const auto plan = planCutlistTable(*t, name);
    ASSERT_TRUE(plan) << work;
    EXPECT_EQ(plan->name, "CUTLIST1") << work;
    EXPECT_FALSE(plan->replace) << work;
    EXPECT_TRUE(t.dialogs->allAnswered()) << work;
  }
}

TEST(CutlistStore, ListNamesCannotReachTheSql) {
  TestStation t;
  QString first = "KEEP";
  CREATE_CUTLIST_TABLE(*t, first);
  addRow(*t, "KEEP", "A", 1, 0);
  QString name = "X\"; DROP TABLE KEEP; --";
  const QString made = CREATE_CUTLIST_TABLE(*t, name);
  EXPECT_EQ(made, "X___DROP_TABLE_KEEP____");
  FILL_BLANK_BIN_ORDER(*t, "KEEP\"; DROP TABLE KEEP; --");
  EXPECT_FALSE(Check_Cutlist(*t, "KEEP] WHERE 1=1; --"));
  EXPECT_EQ(readCutlistRows(*t, "KEEP").size(), 1u);
}

TEST(CutlistStore, CheckCutlistAndBlankNormalisation) {
  TestStation t;
  QString name = "L";
  CREATE_CUTLIST_TABLE(*t, name);
  EXPECT_TRUE(Check_Cutlist(*t, "L"));         // empty
  EXPECT_FALSE(Check_Cutlist(*t, "MISSING"));  // missing
  addRow(*t, "L", "A", 2, 1);
  EXPECT_TRUE(Check_Cutlist(*t, "L"));
  addRow(*t, "L", "B", 2, 0);
  EXPECT_FALSE(Check_Cutlist(*t, "L"));

  CUTLIST_RECORD blank;
  blank.BIN_INFO = " ";
  blank.ORDER = " ";
  {
    Lists l(*t);
    appendCutlistRows(l.db, "L", {blank});
  }
  FILL_BLANK_BIN_ORDER(*t, "L");
  const auto rows = readCutlistRows(*t, "L");
  EXPECT_EQ(rows.back().BIN_INFO, "NONE");
  EXPECT_EQ(rows.back().ORDER, "NONE");
}

TEST(CutlistStore, NotchModeServicesUseTheNotchDatabase) {
  TestStation t;
  t->shell.machineRecord.Fabricate = 1;
  QString name = "N";
  CREATE_CUTLIST_TABLE(*t, name);
  EXPECT_TRUE(Check_Cutlist(*t, "N"));
  CUTLIST_RECORD blank;
  blank.BIN_INFO = " ";
  {
    Lists l(*t);
    appendCutlistRows(l.db, "N", {blank});
  }
  FILL_BLANK_BIN_ORDER(*t, "N");
  EXPECT_EQ(readCutlistRows(*t, "N").at(0).BIN_INFO, "NONE");
  EXPECT_FALSE(QFileInfo::exists(t.path("cutlist.mdb")));
}

TEST(CutlistStore, RemoveOldListsByTheirCreationDate) {
  TestStation t;
  const QDateTime today(QDate(2026, 3, 30), QTime(10, 0));
  auto createAt = [&](int daysAgo, const QString& list) {
    t.clock->setNow(today.addDays(-daysAgo));
    CREATE_DB_CUTLIST_TABLE(*t, list, cutlistDatabasePath(*t));
  };
  createAt(29, "OLD");
  createAt(35, "OLDER");
  createAt(28, "KEPT");
  createAt(40, "RECUTS");
  createAt(40, "MYCUTLIST");
  createAt(40, "Final_List0");
  t.clock->setNow(today);

  REMOVE_OLD_DATABASE_TABLES(*t, "cutlist.mdb", 1);
  Lists before(*t);
  EXPECT_TRUE(before.db.tableExists("OLD"));
  before.db.close();

  REMOVE_OLD_DATABASE_TABLES(*t, "cutlist.mdb", 28);
  Lists after(*t);
  for (const char* dropped : {"OLD", "OLDER"}) {
    EXPECT_FALSE(after.db.tableExists(dropped)) << dropped;
    EXPECT_EQ(
        after.db
            .scalar("SELECT count(*) FROM " + quoteIdentifier(kListDatesTable) + " WHERE NAME = ?",
                    {QString(dropped)})
            .toInt(),
        0)
        << dropped;
  }
  for (const char* kept : {"KEPT", "RECUTS", "MYCUTLIST", "Final_List0"})
    EXPECT_TRUE(after.db.tableExists(kept)) << kept;
  // The dates are the system's own record and no list.
  EXPECT_TRUE(isReservedListName(kListDatesTable));
}

static const char* const kOldListsVariable = "CUTLINE_OLD_LISTS";

// The child of the test below: removes the old lists of the folder it is given, again and
// again (the first time drops them, then finds none), until it is killed.
TEST(OldListsWriter, RemovesUntilKilled) {
  const auto st = Test_Child_Station(kOldListsVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of AKilledRemovalOfOldListsDropsAllOrNone";
  for (;;) REMOVE_OLD_DATABASE_TABLES(*st, "cutlist.mdb", 28);
}

// The removal of old lists killed part way drops every old list with its date, or none: a list
// gone with its date kept, or a date gone with its list kept, never remains.
TEST(CutlistStore, AKilledRemovalOfOldListsDropsAllOrNone) {
  TestStation t;
  constexpr int kOld = 1500;
  const QDateTime now = ManualClock().now();
  const auto makeLists = [&] {
    t.clock->setNow(now.addDays(-40));
    Lists l(*t);
    ASSERT_TRUE(l.db.transaction());
    for (int i = 0; i < kOld; ++i) {
      const QString name = QString("OLD%1").arg(i);
      if (!l.db.tableExists(name)) ASSERT_TRUE(makeCutlistTable(*t, l.db, {name, false}));
    }
    ASSERT_TRUE(l.db.commit());
  };
  t.clock->setNow(now.addDays(-5));
  CREATE_DB_CUTLIST_TABLE(*t, "RECENT", cutlistDatabasePath(*t));
  ASSERT_NO_FATAL_FAILURE(makeLists());

  QRandomGenerator random(1217);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"OldListsWriter.RemovesUntilKilled", kOldListsVariable, t.dir.path()}, random, 400000));
    Lists l(*t);
    ASSERT_TRUE(l.db.quickCheck());
    const QStringList tables = l.db.tables();
    const int lists = int(tables.filter(QRegularExpression("^OLD\\d+$")).size());
    const int dates = l.db.scalar("SELECT count(*) FROM " + quoteIdentifier(kListDatesTable) +
                                  " WHERE NAME LIKE 'OLD%'")
                          .toInt();
    EXPECT_TRUE(lists == kOld || lists == 0) << lists << " old lists left";
    EXPECT_EQ(dates, lists) << "each old list keeps its date, and only those";
    EXPECT_TRUE(tables.contains("RECENT"));
    l.db.close();
    if (lists == 0) ASSERT_NO_FATAL_FAILURE(makeLists());
  }
}
