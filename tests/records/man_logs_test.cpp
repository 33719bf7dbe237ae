/*
 * Checks how manual cuts are logged in OPTIONS.MDB: a row per shift in MAN_LOG, a row per day in
 * Performance_LOG and a row per cut in FULL_MAN_LOG. Cut() books a cut through both logging calls
 * under a clock the test sets, and Table() reads the rows back. The last two tests are a pair: a
 * child process logs cuts without end, and the parent kills it and compares what reached the two
 * totals.
 */
#include "records/man_logs.h"

#include <QRandomGenerator>

#include "common/kill_child.h"
#include "records_fixture.h"
#include "shell/log_tables.h"

namespace {

class ManLogs : public RecordsFixture {
 protected:
  ManLogs() {
    Database db;
    db.create(t.path("OPTIONS.MDB"));
    db.close();
    Create_MAN_LOG_TABLE(st);
    Create_FULL_MAN_LOG_TABLE(st);
    Create_Performance_TABLE(st);
    st.shell.STATION_NAME = "LINE2";
    st.shell.params.CUR_PART_NAME[0] = "SASH";
  }
  void Cut(double inches, double seconds) {
    QString length = QString::number(inches), time = QString::number(seconds);
    UPDATE_MAN_LOG(st, length, time);
    // UPDATE_MAN_LOG may write a guarded value back into its arguments, so the length is set
    // afresh for the second log.
    length = QString::number(inches);
    ADD_FULL_MAN_LOG(st, length);
  }
  QList<QStringList> Table(const QString& table, const QStringList& columns) {
    QList<QStringList> out;
    for (const QVariantMap& row : Rows("OPTIONS.MDB", table)) {
      QStringList values;
      for (const QString& c : columns) values << row.value(c).toString();
      out << values;
    }
    return out;
  }
};

TEST_F(ManLogs, CutsAddUpPerShiftAndDay) {
  t.clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(15, 58)));
  Cut(48, 30);
  t.clock->advance(60'000);
  Cut(60, 45);
  t.clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(16, 0)));  // the second shift starts
  Cut(24, 90);

  // 48 + 60 inches make 9.0 feet and 30 + 45 seconds 1.25 minutes in the first shift's row, which
  // keeps the time of its first cut; 16:00 opens shift 2. The day's row spans both shifts: 11.0
  // feet and 2.75 minutes.
  const QStringList man{"Linear_FT", "CUTS", "xDATE", "xTIME", "xSHIFT", "Remarks"};
  EXPECT_EQ(Table("MAN_LOG", man),
            QList<QStringList>({{"9.0", "2", "2026-12-14 15:58:00", "1.25", "1", "LINE2"},
                                {"2.0", "1", "2026-12-14 16:00:00", "1.50", "2", "LINE2"}}));
  EXPECT_EQ(Table("Performance_LOG", {"xDATE", "Man_Len_Cut", "Manual_Time"}),
            QList<QStringList>({{"2026-12-14 15:58:00", "11.0", "2.75"}}));
  // Here Linear_FT holds inches, 48.0 for the 48 inch cut, and xTIME a bare time of day on the
  // zero date 1899-12-30. Cutter is a lone dot because neither cutter name is set.
  const QStringList full{"Linear_FT", "CUTS", "xTIME", "xSHIFT", "Cutter", "Remarks"};
  EXPECT_EQ(Table("FULL_MAN_LOG", full),
            QList<QStringList>({{"48.0", "1", "1899-12-30 15:58:00", "1", ".", "SASH,LINE2"},
                                {"60.0", "1", "1899-12-30 15:59:00", "1", ".", "SASH,LINE2"},
                                {"24.0", "1", "1899-12-30 16:00:00", "2", ".", "SASH,LINE2"}}));

  // The next day starts new rows.
  t.clock->setNow(QDateTime(QDate(2026, 12, 15), QTime(7, 0)));
  Cut(12, 60);
  EXPECT_EQ(Table("MAN_LOG", {"Linear_FT", "xSHIFT"}).last(), QStringList({"1.0", "1"}));
  EXPECT_EQ(Table("Performance_LOG", {"Man_Len_Cut"}).size(), 2);
}

TEST_F(ManLogs, NewRowsGuardTheirValuesInTheCallersTexts) {
  // For a new shift row both 300 inches and -5 seconds become 0, in the texts and in the row; the
  // per-cut log instead brings 300 down to 150.
  QString length = "300", seconds = "-5";
  UPDATE_MAN_LOG(st, length, seconds);
  EXPECT_EQ(length, "0");
  EXPECT_EQ(seconds, "0");
  EXPECT_EQ(Table("MAN_LOG", {"Linear_FT", "xTIME"}), QList<QStringList>({{".0", ".00"}}));

  length = "300";
  ADD_FULL_MAN_LOG(st, length);
  EXPECT_EQ(length, "150");
  EXPECT_EQ(Table("FULL_MAN_LOG", {"Linear_FT"}), QList<QStringList>({{"150.0"}}));

  // Texts beyond their column are cut.
  st.shell.params.CUR_PART_NAME[0] = QString(60, 'P');
  st.records.CUTTER_NAME2 = QString(40, 'A');
  st.records.CUTTER_NAME = QString(40, 'B');
  length = "10";
  ADD_FULL_MAN_LOG(st, length);
  const QStringList last = Table("FULL_MAN_LOG", {"Cutter", "Remarks"}).last();
  // Both columns hold 50 characters: 40 + 1 + 9 for the cutter, and 50 of the 60 P's, which leaves
  // no room for the station name.
  EXPECT_EQ(last, QStringList({QString(40, 'A') + "." + QString(9, 'B'), QString(50, 'P')}));
}

TEST(ManLogShift, Boundaries) {
  const QList<QPair<QTime, qint16>> cases{{QTime(0, 0), 3},  {QTime(5, 59, 59), 3},
                                          {QTime(6, 0), 1},  {QTime(15, 59, 59), 1},
                                          {QTime(16, 0), 2}, {QTime(23, 59, 59), 2}};
  for (const auto& [time, shift] : cases)
    EXPECT_EQ(Shift_Number(time), shift) << time.toString().toStdString();
}

TEST_F(ManLogs, WithoutTheOptionsDatabaseNothingIsWritten) {
  QFile::remove(t.path("OPTIONS.MDB"));
  QString length = "48", seconds = "30";
  UPDATE_MAN_LOG(st, length, seconds);
  ADD_FULL_MAN_LOG(st, length);
  EXPECT_FALSE(QFile::exists(t.path("OPTIONS.MDB")));
}

const char* kManLogFolder = "CUTLINE_MAN_LOG_WRITER";

// The child's side of the test below: one manual cut of a foot in a minute after another,
// until it is killed.
TEST(ManLogWriter, LogsCutsUntilKilled) {
  const auto st = Test_Child_Station(kManLogFolder);
  if (!st) GTEST_SKIP() << "runs only as the child of ManLogCrash";
  for (;;) {
    // 12 inches and 60 seconds add 1.0 foot and 1.00 minute per cut, so the parent can work out
    // both totals from CUTS. The texts are made anew because the call may change them.
    QString length = "12", seconds = "60";
    UPDATE_MAN_LOG(*st, length, seconds);
  }
}

// A manual cut killed anywhere is in both the shift's row and the day's performance row, or
// in neither.
TEST(ManLogCrash, AKilledCutIsInBothDailyLogsOrInNeither) {
  TestStation t;
  {
    Database db;
    ASSERT_TRUE(db.create(t.path("OPTIONS.MDB")));
  }
  Create_MAN_LOG_TABLE(*t);
  Create_Performance_TABLE(*t);
  QRandomGenerator random(20261217);
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        Test_Child{"ManLogWriter.LogsCutsUntilKilled", kManLogFolder, t.dir.path()}, random,
        200000));
    const QStringList man =
        Query_Texts(t.path("OPTIONS.MDB"), "SELECT CUTS, Linear_FT, xTIME FROM MAN_LOG");
    const QStringList perf =
        Query_Texts(t.path("OPTIONS.MDB"), "SELECT Man_Len_Cut, Manual_Time FROM Performance_LOG");
    // The folder is kept from one kill to the next, so the counts go on growing in the same single
    // row.
    ASSERT_LE(man.size(), 1);
    if (man.isEmpty()) {
      EXPECT_TRUE(perf.isEmpty());
      continue;
    }
    // After seven cuts the shift row reads "7 7.0 7.00" and the day's row "7.0 7.00"; a cut
    // present in only one of them breaks the second match.
    const int cuts = man[0].section(' ', 0, 0).toInt();
    EXPECT_EQ(man[0].toStdString(), QString("%1 %1.0 %1.00").arg(cuts).toStdString());
    EXPECT_EQ(perf.join('|').toStdString(), QString("%1.0 %1.00").arg(cuts).toStdString());
  }
}

}  // namespace
