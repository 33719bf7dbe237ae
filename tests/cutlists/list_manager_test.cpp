#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "common/kill_child.h"
#include "common/test_station.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/list_manager.h"
#include "platform/db/database.h"
#include "services/screen_names.h"

namespace {

CUTLIST_RECORD row(const QString& name, int qty, int cut, const QString& batch = "0") {
  CUTLIST_RECORD r;
  r.NAME = name;
  r.QTY = qint16(qty);
  r.QTY_CUT = qint16(cut);
  r.LENGTH = 40;
  r.BATCH = batch;
  return r;
}

// A list database with lists still to cut, a finished one, and tables of fixed purpose.
struct ListManager : ::testing::Test {
  TestStation t;
  Station& st = *t;

  void SetUp() override {
    makeList("ORDER1", {row("P1", 5, 0), row("P2", 2, 1)});
    makeList("DONE", {row("P1", 3, 3)});
    makeList("MERGE", {row("P3", 1, 0)});
    makeList("MYCUTLIST", {row("P3", 1, 0)});
    // A rail's plan under either spelling (the plan reader writes FINAL_LIST0 and FINAL_LIST1).
    for (const char* fixed : {"RECUTS", "CutlistLINK", "Final_List0", "FINAL_LIST1", "DEFAULT"})
      makeList(fixed, {row("P9", 1, 0)});
  }

  void makeList(const QString& name, const std::vector<CUTLIST_RECORD>& rows) {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(makeCutlistTable(st, db, {name, false}));
    ASSERT_TRUE(appendCutlistRows(db, name, rows));
  }

  QStringList names(const QString& list) {
    QStringList out;
    for (const CUTLIST_RECORD& r : readCutlistRows(st, list))
      out << QString("%1:%2/%3").arg(r.NAME).arg(r.QTY_CUT).arg(r.QTY);
    return out;
  }
};

TEST_F(ListManager, OffersListsByBuildAndOperatorLevel) {
  struct Case {
    const char* what;
    qint16 build;
    const char* level;
    QStringList offered;
  } cases[] = {
      {"every list, finished ones too", Build::Site0, "", {"DONE", "MERGE", "MYCUTLIST", "ORDER1"}},
      {"build 25: only lists with a row to cut",
       Build::Site25,
       "",
       {"MERGE", "MYCUTLIST", "ORDER1"}},
      {"build 25 at level 4", Build::Site25, "4", {"MERGE", "MYCUTLIST", "ORDER1"}},
      {"build 25 at level 5: all", Build::Site25, "5", {"DONE", "MERGE", "MYCUTLIST", "ORDER1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st.shell.machineRecord.Mfg_Number = c.build;
    st.shell.OPERATOR_LEVEL = c.level;
    EXPECT_EQ(Offered_Lists(st), c.offered);
  }
  // After COPY or DELETE the linked table stays in the list; the fixed names do not.
  EXPECT_EQ(Reloaded_Lists(st),
            (QStringList{"CutlistLINK", "DONE", "MERGE", "MYCUTLIST", "ORDER1"}));
}

TEST_F(ListManager, CopyMakesAFilledListUnderTheCleanedName) {
  EXPECT_EQ(Copy_List(st, "ORDER1", "B.1"), "B_1");
  EXPECT_EQ(names("B_1"), names("ORDER1"));
  EXPECT_EQ(names("ORDER1"), (QStringList{"P1:0/5", "P2:1/2"}));

  // A taken name asks; No replaces that list with the copy.
  t.dialogs->expect("The name already exists", msgbox::No);
  EXPECT_EQ(Copy_List(st, "MERGE", "B_1"), "B_1");
  EXPECT_EQ(names("B_1"), (QStringList{"P3:0/1"}));

  // Build 25 replaces without asking.
  st.shell.machineRecord.Mfg_Number = Build::Site25;
  EXPECT_EQ(Copy_List(st, "DONE", "B_1"), "B_1");
  EXPECT_EQ(names("B_1"), (QStringList{"P1:3/3"}));
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// A copy never takes the name of a table kept beside the lists (a rail's plan, the re-cut
// list, the work table, the lists' dates): on every build it goes to CUTLIST1 instead, and
// the table of that name stays as it was.
TEST_F(ListManager, CopyLeavesTheTablesKeptBesideTheListsAlone) {
  for (qint16 build : {Build::Site0, Build::Site25}) {
    st.shell.machineRecord.Mfg_Number = build;
    for (const char* name : {"RECUTS", "final_list0", "CUTLIST", "MSysListDates"}) {
      SCOPED_TRACE(std::string(name) + " on build " + std::to_string(build));
      Delete_List(st, "CUTLIST1");
      if (build != Build::Site25) t.dialogs->expect("The name already exists", msgbox::No);
      EXPECT_EQ(Copy_List(st, "ORDER1", name), "CUTLIST1");
      EXPECT_EQ(names("CUTLIST1"), names("ORDER1"));
      EXPECT_EQ(names("RECUTS"), (QStringList{"P9:0/1"}));
      EXPECT_EQ(names("Final_List0"), (QStringList{"P9:0/1"}));
      EXPECT_TRUE(t.dialogs->allAnswered());
    }
  }
  Database db;
  ASSERT_TRUE(openCutlistDatabase(st, db));
  EXPECT_FALSE(db.tableExists("CUTLIST"));
  EXPECT_TRUE(db.hasColumn(kListDatesTable, "CREATED"));
}

TEST_F(ListManager, CopyOntoTheListItselfIsRefusedAndLosesNothing) {
  for (qint16 build : {Build::Site0, Build::Site25}) {
    st.shell.machineRecord.Mfg_Number = build;
    for (const char* name : {"ORDER1", "order1"}) {
      t.dialogs->expect("Cannot copy ORDER1 onto itself.", msgbox::Ok);
      EXPECT_EQ(Copy_List(st, "ORDER1", name), "");
      EXPECT_EQ(names("ORDER1"), (QStringList{"P1:0/5", "P2:1/2"}));
    }
  }
  // Answering the clash question with the list's own name is refused too.
  st.shell.machineRecord.Mfg_Number = Build::Site0;
  t.dialogs->expect("The name already exists", msgbox::Yes)
      .expect("Enter the list name", msgbox::Ok, "ORDER1")
      .expect("The name already exists", msgbox::No)
      .expect("Cannot copy ORDER1 onto itself.", msgbox::Ok);
  EXPECT_EQ(Copy_List(st, "ORDER1", "MERGE"), "");
  EXPECT_EQ(names("ORDER1"), (QStringList{"P1:0/5", "P2:1/2"}));
}

TEST_F(ListManager, DeleteDropsAListButBuild25OnlyMarksItFinished) {
  EXPECT_TRUE(Delete_List(st, "DONE"));
  EXPECT_FALSE(Reloaded_Lists(st).contains("DONE"));
  EXPECT_FALSE(Delete_List(st, "NO SUCH LIST"));

  st.shell.machineRecord.Mfg_Number = Build::Site25;
  t.dialogs->expect("SCHEDULE MARKED AS FINISHED", msgbox::Ok);
  EXPECT_TRUE(Complete_List(st, "ORDER1"));
  EXPECT_EQ(names("ORDER1"), (QStringList{"P1:5/5", "P2:2/2"}));
  EXPECT_FALSE(Offered_Lists(st).contains("ORDER1")) << "a finished list leaves the chooser";

  Delete_All_Lists(st, {"MERGE", "NO SUCH LIST", "MYCUTLIST"});
  EXPECT_EQ(Reloaded_Lists(st), (QStringList{"CutlistLINK", "ORDER1"}));
}

// The list the cut-list screen shows is in use: GO and the run's bookings read and write it.
// Dropping it left the run cutting pieces booked nowhere.
TEST_F(ListManager, DeleteLeavesTheListTheCutlistScreenShows) {
  Open_Selected_List(st, "order1", false);
  EXPECT_FALSE(Delete_List(st, "ORDER1"));
  Delete_All_Lists(st, {"ORDER1", "DONE"});
  EXPECT_EQ(names("ORDER1"), (QStringList{"P1:0/5", "P2:1/2"}));
  EXPECT_FALSE(Reloaded_Lists(st).contains("DONE")) << "the others go";

  Open_Selected_List(st, "MERGE", false);
  EXPECT_TRUE(Delete_List(st, "ORDER1")) << "no longer shown";
}

// DELETE ALL takes every list named with its date, leaves the lists not named, and passes
// over a name that is no list.
TEST_F(ListManager, DeleteAllTakesEachListWithItsDate) {
  const auto dated = [&](const QString& list) {
    Database db;
    EXPECT_TRUE(openCutlistDatabase(st, db));
    return db
        .scalar("SELECT count(*) FROM " + quoteIdentifier(kListDatesTable) + " WHERE NAME = ?",
                {list})
        .toInt();
  };
  for (const char* list : {"ORDER1", "DONE", "MERGE", "MYCUTLIST"}) ASSERT_EQ(dated(list), 1);
  Delete_All_Lists(st, {"ORDER1", "NO SUCH LIST", "done", "MERGE"});
  EXPECT_EQ(Reloaded_Lists(st), (QStringList{"CutlistLINK", "MYCUTLIST"}));
  EXPECT_EQ(names("MYCUTLIST"), (QStringList{"P3:0/1"}));
  for (const char* list : {"ORDER1", "DONE", "MERGE"}) EXPECT_EQ(dated(list), 0) << list;
  EXPECT_EQ(dated("MYCUTLIST"), 1);
}

TEST_F(ListManager, PrintOpensTheReportOnlyForAListWithRows) {
  QString reported;
  st.screens.add(screen::kCutListReport,
                 [&](Station& s, QWidget*) { reported = s.cutlists.SELECTED_LIST; });
  makeList("EMPTY", {});
  t.dialogs->expect("No Cut List Data Found!", msgbox::Ok);
  EXPECT_FALSE(PRINT_CUT_LIST_REPORT(st, "EMPTY"));
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(PRINT_CUT_LIST_REPORT(st, "ORDER1"));
  EXPECT_EQ(reported, "ORDER1");
}

const char* const kCopyVariable = "CUTLINE_LIST_COPIER";
constexpr int kCopyRows = 20000;

// The child of the test below: copies JOB over COPY, as a build-25 station does without asking,
// again and again until it is killed.
TEST(ListCopier, CopiesUntilKilled) {
  const auto st = Test_Child_Station(kCopyVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of AKilledCopyLeavesTheCopyWholeOrAbsent";
  st->shell.machineRecord.Mfg_Number = Build::Site25;
  for (;;) Copy_List(*st, "JOB", "COPY");
}

// COPY killed part way leaves the copy whole, or no copy (and no date of one): never a copy
// short of rows, and the list copied from untouched.
TEST(ListManagerCrash, AKilledCopyLeavesTheCopyWholeOrAbsent) {
  TestStation t;
  {
    std::vector<CUTLIST_RECORD> rows;
    for (int i = 0; i < kCopyRows; ++i) rows.push_back(row(QString("P%1").arg(i), 2, i % 3));
    Database db;
    ASSERT_TRUE(openCutlistDatabase(*t, db));
    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(makeCutlistTable(*t, db, {"JOB", false}));
    ASSERT_TRUE(appendCutlistRows(db, "JOB", rows));
    ASSERT_TRUE(db.commit());
  }
  QRandomGenerator random(1217);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"ListCopier.CopiesUntilKilled", kCopyVariable, t.dir.path()}, random, 300000));
    Database db;
    ASSERT_TRUE(openCutlistDatabase(*t, db));
    ASSERT_TRUE(db.quickCheck());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM JOB").toInt(), kCopyRows);
    const bool copied = db.tableExists("COPY");
    if (copied) EXPECT_EQ(db.scalar("SELECT count(*) FROM COPY").toInt(), kCopyRows);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM " + quoteIdentifier(kListDatesTable) +
                        " WHERE NAME = 'COPY'")
                  .toInt(),
              copied ? 1 : 0);
  }
}

const char* const kDeleteVariable = "CUTLINE_LIST_DELETER";
constexpr int kDeletedLists = 40;

QStringList deletedListNames() {
  QStringList lists;
  for (int i = 0; i < kDeletedLists; ++i) lists << QString("L%1").arg(i);
  return lists;
}

// The child of the test below: makes the lists again and deletes them all with DELETE ALL,
// again and again until it is killed.
TEST(ListDeleter, DeletesAllUntilKilled) {
  const auto st = Test_Child_Station(kDeleteVariable);
  if (!st) GTEST_SKIP() << "runs only as the child of AKilledDeleteAllLeavesEachListWithItsDate";
  for (;;) {
    {
      Database db;
      if (!openCutlistDatabase(*st, db) || !db.transaction()) continue;
      for (const QString& list : deletedListNames())
        if (!db.tableExists(list)) {
          makeCutlistTable(*st, db, {list, false});
          appendCutlistRows(db, list, {row("P1", 2, 0), row("P2", 1, 1)});
        }
      db.commit();
    }
    Delete_All_Lists(*st, deletedListNames());
  }
}

// DELETE ALL killed part way leaves each list whole with its date, or gone with its date: never
// a date kept for a list that is gone.
TEST(ListManagerCrash, AKilledDeleteAllLeavesEachListWithItsDate) {
  TestStation t;
  QRandomGenerator random(4711);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"ListDeleter.DeletesAllUntilKilled", kDeleteVariable, t.dir.path()}, random, 400000));
    Database db;
    ASSERT_TRUE(openCutlistDatabase(*t, db));
    ASSERT_TRUE(db.quickCheck());
    for (const QString& list : deletedListNames()) {
      const bool kept = db.tableExists(list);
      if (kept)
        EXPECT_EQ(db.scalar("SELECT count(*) FROM " + list).toInt(), 2) << list.toStdString();
      EXPECT_EQ(
          db.scalar("SELECT count(*) FROM " + quoteIdentifier(kListDatesTable) + " WHERE NAME = ?",
                    {list})
              .toInt(),
          kept ? 1 : 0)
          << list.toStdString();
    }
  }
}

}  // namespace
