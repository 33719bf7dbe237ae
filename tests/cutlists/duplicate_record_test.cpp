#include <gtest/gtest.h>

#include <QFile>
#include <QTableView>

#include "common/test_station.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/duplicate_record.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/order_rows.h"
#include "platform/db/database.h"

namespace {

using Fields = std::array<qint16, 9>;
// NAME, FINISH, LENGTH, QTY, ORDER, MACHINE, BIN, REMARKS, BATCH
const Fields kStandard{2, 3, 4, 5, 1, 0, 0, 6, 0};
const Fields kEvery{2, 3, 4, 5, 6, 7, 8, 9, 0};

}  // namespace

TEST(DuplicateRecord, FillsTheRowFromTheMergeFields) {
  struct Case {
    const char* line;
    const char* delimiter;
    Fields field;
    CUTLIST_RECORD expected;
  };
  const Case cases[] = {
      // Fields left at 0 take their stand-ins; the part name keeps the table default.
      {"ORD-7,FRAME,white, 36 1/2 ,3,note", ",", kStandard,
       row("PART", "WHITE", 3, 36.5f, " ", "ORD-7", 0, "note")},
      {"X;SASH;tan;12.34567;2;O1;4;  BIN 3  ;rem", ";", kEvery,
       row("PART", "TAN", 2, 12.346f, "BIN 3", "O1", 4, "rem")},
      {"ORD,SASH,red,20,2,rem", ",", Fields{2, 0, 4, 5, 0, 0, 0, 0, 0},
       row("PART", "NONE", 2, 20.0f, " ", " ", 0, " ")},
      // A quantity that is no number counts as 0, as its value is read.
      {"ORD,SASH,red,20,many,rem", ",", kStandard,
       row("PART", "RED", 0, 20.0f, " ", "ORD", 0, "rem")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto got = duplicateRecordRow(c.line, c.delimiter, c.field);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(DuplicateRecord, RefusesLinesWhoseNumbersCannotBeStored) {
  EXPECT_FALSE(duplicateRecordRow("O,S,W,ABC,1,r", ",", kStandard));      // length
  EXPECT_FALSE(duplicateRecordRow("O,S,W,20,40000,r", ",", kStandard));   // quantity > 16 bits
  EXPECT_FALSE(duplicateRecordRow("S,W,20,1,O,X,B,r", ",", kEvery));      // machine
  EXPECT_FALSE(duplicateRecordRow("S,W,20,1,O,70000,B,r", ",", kEvery));  // machine > 16 bits
}

TEST(DuplicateRecord, StoresTheRowAndLogsOnBuild25) {
  TestStation t;
  t->shell.machineRecord.Mfg_Number = 25;
  QString name = "ORDERS";
  ASSERT_EQ(CREATE_CUTLIST_TABLE(*t, name), "ORDERS");
  frmCUTLIST& screen = cutlistScreen(*t);
  screen.bindList("ORDERS");

  ASSERT_TRUE(Duplicate_Record(*t, "ORDERS", "A1,FRAME,white,36.5,2,first", ","));
  ASSERT_TRUE(Duplicate_Record(*t, "ORDERS", "A2,SASH,tan,20,1,second", ","));
  const auto rows = readCutlistRows(*t, "ORDERS");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], row("PART", "TAN", 1, 20.0f, " ", "A2", 0, "second"));
  EXPECT_EQ(rows[1].QTY_CUT, 0);
  EXPECT_EQ(t.read("MERGE.log"),
            "Duplicate Record  -- 12/14/2026  9:00:00 AM\n"
            "Duplicate Record  -- 12/14/2026  9:00:00 AM\n");
  // The screen showing the list is on the new row.
  EXPECT_EQ(screen.model()->rowCount(), 2);
  EXPECT_EQ(screen.grid()->currentIndex().row(), 1);

  // A line that gives no row, or a list that is not there, stores nothing.
  EXPECT_FALSE(Duplicate_Record(*t, "ORDERS", "A3,SASH,tan,ABC,1,third", ","));
  EXPECT_FALSE(Duplicate_Record(*t, "NOSUCH", "A3,SASH,tan,20,1,third", ","));
  EXPECT_EQ(readCutlistRows(*t, "ORDERS").size(), 2u);
  delete &screen;
}

TEST(DuplicateRecord, OtherBuildsWriteNoLog) {
  TestStation t;
  t->shell.machineRecord.Mfg_Number = 7;
  QString name = "ORDERS";
  ASSERT_EQ(CREATE_CUTLIST_TABLE(*t, name), "ORDERS");
  ASSERT_TRUE(Duplicate_Record(*t, "ORDERS", "A1,FRAME,white,36.5,2,first", ","));
  EXPECT_EQ(readCutlistRows(*t, "ORDERS").size(), 1u);
  EXPECT_FALSE(QFile::exists(t.path("MERGE.log")));
}

// The screen showing the list in GO's order (open rows by batch) goes to the added row
// wherever that order puts it, not to the last row shown.
TEST(DuplicateRecord, TheScreenGoesToTheAddedRowInGosOrder) {
  TestStation t;
  t->screens.add("SELECT PART", [](Station&, QWidget*) {});
  QString name = "ORDERS";
  ASSERT_EQ(CREATE_CUTLIST_TABLE(*t, name), "ORDERS");
  ASSERT_TRUE(Duplicate_Record(*t, "ORDERS", "A1,FRAME,white,36.5,2,first", ","));
  {
    Database db;
    ASSERT_TRUE(db.open(cutlistDatabasePath(*t)));
    ASSERT_TRUE(db.exec("UPDATE ORDERS SET BATCH = '7'"));
  }
  frmCUTLIST& screen = cutlistScreen(*t);
  screen.bindList("ORDERS");
  screen.NGO_Click();
  ASSERT_TRUE(Duplicate_Record(*t, "ORDERS", "A2,SASH,tan,20,1,second", ","));
  const QModelIndex at = screen.grid()->currentIndex();
  ASSERT_TRUE(at.isValid());
  EXPECT_EQ(screen.model()->index(at.row(), screen.model()->modelColumn(1)).data().toString(),
            "TAN");
  delete &screen;
}
