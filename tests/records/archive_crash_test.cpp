// The weekly archive killed while it moves rows: no row is lost or kept twice.

#include <QDir>
#include <QRandomGenerator>
#include <algorithm>

#include "common/kill_child.h"
#include "records/archive.h"
#include "records/report_table.h"
#include "records_fixture.h"

namespace {

// The month's archive of the child station's clock (December 2026).
const QString kArchiveFile = QStringLiteral("ARCHIVE/ARCHIVE1226.mdb");

const char* kArchiveFolder = "CUTLINE_ARCHIVE_WRITER";
const QStringList kArchivedTables = {"OPTIMIZATION", "P-1~WHITE"};

// The row numbers (QTY) of a report table and of its archive table, all together, sorted.
QList<int> Row_Numbers(const QString& folder, const QString& table) {
  QList<int> numbers;
  for (const QString& file : {QStringLiteral("VRO_REPORT.MDB"), kArchiveFile}) {
    const QString name = file == kArchiveFile ? table.toUpper().replace('-', '_') : table;
    for (const QString& n :
         Query_Texts(QDir(folder).filePath(file), "SELECT QTY FROM " + quoteIdentifier(name)))
      numbers << n.toInt();
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// The child's side of the test below: records old rows, numbered on from the last one
// anywhere, and archives them, round after round, until it is killed.
TEST(ArchiveWriter, ArchivesUntilKilled) {
  const auto st = Test_Child_Station(kArchiveFolder);
  if (!st) GTEST_SKIP() << "runs only as the child of ArchiveCrash";
  const QString report = st->files.path("VRO_REPORT.MDB");
  for (;;) {
    {
      Database db;
      ASSERT_TRUE(db.open(report));
      ASSERT_TRUE(db.transaction());
      for (const QString& table : kArchivedTables) {
        const QList<int> numbers = Row_Numbers(st->files.root(), table);
        const int next = numbers.isEmpty() ? 1 : numbers.last() + 1;
        for (int n = next; n < next + 20; ++n)
          ASSERT_TRUE(db.exec("INSERT INTO " + quoteIdentifier(table) +
                                  " (NAME, QTY, xDATE) VALUES ('OLD', ?, '2026-10-01 12:00:00')",
                              {n}));
      }
      ASSERT_TRUE(db.commit());
    }
    Archive_Report_Rows(*st, report, 30);
  }
}

// An archive killed anywhere: every row recorded is once in the report database or its
// archive, never in both and never in neither.
TEST(ArchiveCrash, AKilledArchiveLosesAndDoublesNoRow) {
  TestStation t;
  Make_Record_Databases(t);
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    ASSERT_TRUE(db.createTable("P-1~WHITE", ReportTableColumns(QDate(2026, 1, 1))));
  }
  QRandomGenerator random(20261217);
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        Test_Child{"ArchiveWriter.ArchivesUntilKilled", kArchiveFolder, t.dir.path()}, random,
        300000));
    for (const QString& table : kArchivedTables) {
      const QList<int> numbers = Row_Numbers(t.dir.path(), table);
      for (int i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], i + 1) << table.toStdString() << " of " << numbers.size();
    }
  }
  EXPECT_FALSE(Row_Numbers(t.dir.path(), "OPTIMIZATION").isEmpty());
}

}  // namespace
