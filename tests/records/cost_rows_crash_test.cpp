// The cost-savings layouts killed while they add the missing COST rows: no part is left
// with the costs of only some of its finishes.

#include <QDir>
#include <QRandomGenerator>

#include "common/kill_child.h"
#include "records/report_layouts.h"
#include "records/summary_tables.h"
#include "records_fixture.h"

namespace {

const char* kCostFolder = "CUTLINE_COST_ROWS_WRITER";

// The child's side of the test below: each round records a new part in three finishes and
// opens the by-line cost-savings layout, which adds their COST rows, until it is killed.
TEST(CostRowsWriter, AddsCostRowsUntilKilled) {
  const auto st = Test_Child_Station(kCostFolder);
  if (!st) GTEST_SKIP() << "runs only as the child of CostRowsCrash";
  ASSERT_FALSE(CREATE_SUMMARY_TABLE(*st, "SUMMARY").isEmpty());
  const QString report = st->files.path("VRO_REPORT.MDB");
  for (int part = 1;; ++part) {
    {
      Database db;
      ASSERT_TRUE(db.open(report));
      ASSERT_TRUE(db.transaction());
      for (const char* finish : {"WHITE", "TAN", "CLAY"})
        ASSERT_TRUE(
            db.exec("INSERT INTO SUMMARY (NAME, FINISH, Yield, TOTAL_LENGTH_USED) "
                    "VALUES (?, ?, '95.00%', 1200)",
                    {QStringLiteral("P%1").arg(part), QString::fromLatin1(finish)}));
      ASSERT_TRUE(db.commit());
    }
    rptCOSTSAVINGS2(*st);
  }
}

// Killed anywhere: a part has a COST row for each of its finishes or for none.
TEST(CostRowsCrash, AKilledLayoutLeavesNoPartHalfCosted) {
  TestStation t;
  Make_Record_Databases(t);
  QRandomGenerator random(20261217);
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        Test_Child{"CostRowsWriter.AddsCostRowsUntilKilled", kCostFolder, t.dir.path()}, random,
        300000));
    const QStringList counts = Query_Texts(QDir(t.dir.path()).filePath("VRO_REPORT.MDB"),
                                           "SELECT NAME, count(*) FROM COST GROUP BY NAME");
    for (const QString& c : counts) EXPECT_TRUE(c.endsWith(" 3")) << c.toStdString();
  }
  EXPECT_FALSE(Query_Texts(QDir(t.dir.path()).filePath("VRO_REPORT.MDB"), "SELECT NAME FROM COST")
                   .isEmpty());
}

}  // namespace
