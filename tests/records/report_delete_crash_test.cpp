/*
 * Kills a child process again and again while it deletes products from the report database, then
 * reopens the file and compares each product's part table with its OPTIMIZATION rows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>

#include "common/kill_child.h"
#include "records/records_fixture.h"
#include "records/report_table.h"

namespace {

using ReportDeleteCrash = RecordsFixture;

// A product's delete killed at random points leaves the product whole (its part table with
// its OPTIMIZATION rows) or gone (neither), never one without the other.
TEST_F(ReportDeleteCrash, AKilledDeleteLeavesEachProductWholeOrGone) {
  QRandomGenerator random(20261216);
  int interrupted = 0;
  for (int kill = 0; kill < 40; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(REPORTS_DELETE_WRITER, {t.dir.path()}, random, 20000));
    // Looked for before the file is opened, since opening lets SQLite roll back and remove a
    // leftover journal.
    if (!QDir(t.dir.path()).entryList({"*-journal", "*-wal"}).isEmpty()) ++interrupted;
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    ASSERT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
    for (int n = 0; n < 4; ++n) {
      const QString part = QStringLiteral("SASH-%1 X").arg(n);
      const QString table = Part_Report_Table_Name(part, "WHITE");
      const int records =
          db.scalar("SELECT count(*) FROM OPTIMIZATION WHERE NAME = ?", {part}).toInt();
      if (db.tableExists(table)) {
        EXPECT_EQ(records, db.scalar("SELECT count(*) FROM " + quoteIdentifier(table)).toInt())
            << part.toStdString();
        // Without this, an empty table beside no records would pass as 0 = 0.
        EXPECT_GT(records, 0);
      } else {
        EXPECT_EQ(records, 0) << part.toStdString();
      }
    }
  }
  // With no kill landing inside a write, the checks above would pass without testing recovery.
  EXPECT_GT(interrupted, 0);
}

}  // namespace
