#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include "common/held_database.h"
#include "common/test_station.h"
#include "platform/db/database.h"
#include "run/drill_table.h"
#include "run/frm_fabrication.h"
#include "services/dialogs.h"

namespace {

struct DrillScreen : ::testing::Test {
  TestStation t;
  Station& st = *t;

  void makeTable(const QList<QVariantList>& rows) {
    Database db;
    ASSERT_TRUE(db.create(t.path("Fabrication.mdb")));
    ASSERT_TRUE(
        db.exec("CREATE TABLE DRILL (FabNumber TEXT, HolePercent TEXT, HoleOffset0 TEXT, "
                "HoleOffset1 TEXT, PartName TEXT, PartNumber TEXT)"));
    ASSERT_TRUE(db.transaction());
    for (const QVariantList& row : rows)
      ASSERT_TRUE(db.exec("INSERT INTO DRILL VALUES (?, ?, ?, ?, ?, ?)", row));
    ASSERT_TRUE(db.commit());
  }
  QStringList numbers(frmFabrication& s) {
    QStringList out;
    for (int r = 0; r < s.model()->rowCount(); ++r) out << s.model()->index(r, 0).data().toString();
    return out;
  }
};

TEST_F(DrillScreen, GridShowsTheRowsByNumberAndInsertCopiesTheLast) {
  makeTable({{"7", "25,75", "1,2", "", "SASH", "S-1"},
             {"10", "50", "", "", "", ""},
             {"9", "50", "", "", "", ""}});
  frmFabrication s(st);
  EXPECT_EQ(numbers(s), QStringList({"7", "9", "10"})) << "ordered as numbers";
  EXPECT_EQ(s.model()->headerData(2, Qt::Horizontal).toString(), "OFFSET DRIVE 1");

  QTest::mouseClick(s.findChild<QPushButton*>("cmdINSERT"), Qt::LeftButton);
  EXPECT_EQ(numbers(s), QStringList({"7", "9", "10", "11"}));
  EXPECT_EQ(s.model()->index(3, 1).data().toString(), "50");

  s.grid()->selectRow(0);
  QTest::mouseClick(s.findChild<QPushButton*>("cmdDELETE"), Qt::LeftButton);
  EXPECT_EQ(numbers(s), QStringList({"9", "10", "11"}));
  EXPECT_EQ(s.grid()->currentIndex().row(), 2) << "DELETE goes to the last row";
}

TEST_F(DrillScreen, InsertOnAnEmptyTableStartsAtOneAndAMissingDatabaseShowsAnEmptyGrid) {
  {
    frmFabrication missing(st);
    EXPECT_EQ(missing.model(), nullptr);
    QTest::mouseClick(missing.findChild<QPushButton*>("cmdINSERT"), Qt::LeftButton);
  }
  makeTable({});
  frmFabrication s(st);
  s.INSERT_Click();
  EXPECT_EQ(numbers(s), QStringList({"1"}));
}

TEST_F(DrillScreen, PlacesTypedWithAFractionAreStoredAsTheirDecimals) {
  makeTable({{"7", "50", "", "", "", ""}});
  frmFabrication s(st);
  ASSERT_TRUE(s.model()->setData(s.model()->index(0, 1), "33 1/3,66-2/3,"));
  ASSERT_TRUE(s.model()->setData(s.model()->index(0, 2), "1 1/2,2"));
  ASSERT_TRUE(s.model()->setData(s.model()->index(0, 5), "S-1/2"));  // no list of places
  EXPECT_EQ(s.model()->index(0, 1).data().toString(), "33.33333,66.66666,");
  EXPECT_EQ(s.model()->index(0, 5).data().toString(), "S-1/2");
  // The hole is drilled 1.5 in. from its place, not 11.
  EXPECT_EQ(Get_DRILL_Info(st, "FAB-7", 0), "2,0.3333333,1.5,0.6666666,2,");
}

// An edit or a deletion that the database refuses (another program holds Fabrication.mdb)
// is told, and the grid shows again what is stored.
TEST_F(DrillScreen, ARefusedSaveIsToldAndTheGridShowsWhatIsStored) {
  makeTable({{"7", "25", "", "", "", ""}, {"9", "50", "", "", "", ""}});
  frmFabrication s(st);
  QSqlQuery(s.model()->database()).exec("PRAGMA busy_timeout = 0");  // refused at once
  {
    HeldDatabase other(t.path("Fabrication.mdb"));
    ASSERT_TRUE(other.held());
    t.dialogs->expect("NOT SAVED", msgbox::Ok);
    EXPECT_FALSE(s.model()->setData(s.model()->index(0, 1), "80"));
    EXPECT_EQ(s.model()->index(0, 1).data().toString(), "25");
    t.dialogs->expect("NOT SAVED", msgbox::Ok);
    s.grid()->selectRow(0);
    s.DELETE_Click();
    EXPECT_EQ(numbers(s), QStringList({"7", "9"}));
  }
  EXPECT_TRUE(t.dialogs->allAnswered());
  Database db;
  ASSERT_TRUE(db.open(t.path("Fabrication.mdb")));
  EXPECT_EQ(db.scalar("SELECT HolePercent FROM DRILL WHERE FabNumber = '7'").toString(), "25");
}

// A table may hold equal rows (a pattern typed in twice): an edit or a deletion in the grid
// changes the one row it was made on, not every row equal to it.
TEST_F(DrillScreen, AnEditOrADeletionChangesOnlyItsOwnRowAmongEqualRows) {
  makeTable({{"7", "25", "", "", "", ""},
             {"7", "25", "", "", "", ""},
             {"7", "25", "", "", "", ""},
             {"9", "50", "", "", "", ""}});
  frmFabrication s(st);
  EXPECT_TRUE(s.model()->setData(s.model()->index(1, 1), "80"));
  s.grid()->selectRow(2);
  s.DELETE_Click();
  EXPECT_TRUE(t.dialogs->allAnswered());
  for (int c = 0; c < s.model()->columnCount(); ++c)
    if (s.model()->headerData(c, Qt::Horizontal).toString().compare("rowid", Qt::CaseInsensitive) ==
        0)
      EXPECT_TRUE(s.grid()->isColumnHidden(c)) << "the key stays out of sight";
  Database db;
  ASSERT_TRUE(db.open(t.path("Fabrication.mdb")));
  QStringList stored;
  auto q = db.select("SELECT FabNumber, HolePercent FROM DRILL ORDER BY rowid");
  ASSERT_TRUE(q);
  while (q->next()) stored << q->value(0).toString() + ":" + q->value(1).toString();
  EXPECT_EQ(stored, QStringList({"7:25", "7:80", "9:50"}));
}

// A table of an older layout, without the part columns: INSERT still adds the next number with
// the last row's holes.
TEST_F(DrillScreen, InsertOnATableOfAnOlderLayoutAddsTheNextNumber) {
  Database db;
  ASSERT_TRUE(db.create(t.path("Fabrication.mdb")));
  ASSERT_TRUE(
      db.exec("CREATE TABLE DRILL (FabNumber TEXT, HolePercent TEXT, HoleOffset0 TEXT, "
              "HoleOffset1 TEXT)"));
  ASSERT_TRUE(db.exec("INSERT INTO DRILL VALUES ('7', '25,75', '1,2', '')"));
  db.close();
  frmFabrication s(st);
  s.INSERT_Click();
  EXPECT_EQ(numbers(s), QStringList({"7", "8"}));
  EXPECT_EQ(Get_DRILL_Info(st, "FAB-8", 0), "2,0.25,1,0.75,2,");
}

// A table of more rows than the grid reads in one go: NEXT walks to the last row, and DELETE
// ends on the table's last row.
TEST_F(DrillScreen, NextAndDeleteReachTheLastRowOfALargeTable) {
  QList<QVariantList> rows;
  for (int n = 1; n <= 300; ++n) rows.append({QString::number(n), "50", "", "", "", ""});
  makeTable(rows);
  frmFabrication s(st);
  s.grid()->selectRow(0);
  for (int n = 1; n < 300; ++n) s.NEXT_Click();
  EXPECT_EQ(s.model()->index(s.grid()->currentIndex().row(), 0).data().toString(), "300");
  s.grid()->selectRow(0);
  s.DELETE_Click();
  EXPECT_EQ(s.model()->index(s.grid()->currentIndex().row(), 0).data().toString(), "300");
  // An edit far down the table keeps the whole table in the grid.
  ASSERT_TRUE(s.model()->setData(s.model()->index(280, 1), "75"));
  EXPECT_EQ(s.model()->rowCount(), 299);
  s.grid()->setCurrentIndex(s.model()->index(280, 0));
  for (int n = 1; n < 300; ++n) s.NEXT_Click();
  EXPECT_EQ(s.model()->index(s.grid()->currentIndex().row(), 0).data().toString(), "300");
}

}  // namespace
