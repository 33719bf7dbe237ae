#include <gtest/gtest.h>

#include <ctime>

#include "records/counters.h"
#include "records/man_logs.h"
#include "records/production_report.h"
#include "records/report_fixture.h"
#include "shell/log_tables.h"

namespace {

// A station in Chile, where the clocks go from midnight to one o'clock on the first Sunday of
// September: on 2026-09-06 the day starts at 01:00 and its midnight exists on no local clock.
class DayWithoutMidnight : public ReportFixture {
 protected:
  DayWithoutMidnight() : kept_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", "America/Santiago");
    tzset();
    t.clock->setNow(QDateTime(kDay, QTime(9, 0)));
  }
  ~DayWithoutMidnight() override {
    if (had_)
      qputenv("TZ", kept_);
    else
      qunsetenv("TZ");
    tzset();
  }

  void SetUp() override {
    if (QDateTime(kDay, QTime(0, 0)).isValid()) GTEST_SKIP() << "no time zone data for Chile";
  }

  const QDate kDay{2026, 9, 6};

 private:
  QByteArray kept_;
  bool had_;
};

TEST_F(DayWithoutMidnight, ReportsOverTheDayTakeThatDayAlone) {
  Add({.name = "A", .when = "2026-09-05 15:00:00"});
  Add({.name = "B", .when = "2026-09-06 10:00:00"});
  SummaryFilter f;
  f.start = f.end = kDay;
  ASSERT_TRUE(SUMMARY_REPORT(st, f));
  EXPECT_EQ(Column("VRO_REPORT.MDB", "SUMMARY", "NAME"), QStringList{"B"});
  EXPECT_EQ(Column("VRO_REPORT.MDB", "SUMMARY", "stDATE"), QStringList{"2026-09-06 00:00:00"});
}

TEST_F(DayWithoutMidnight, ManualCutsOfTheDayAddUpInItsLogRows) {
  Database db;
  ASSERT_TRUE(db.create(t.path("OPTIONS.MDB")));
  db.close();
  Create_MAN_LOG_TABLE(st);
  Create_Performance_TABLE(st);
  t.clock->setNow(QDateTime(kDay.addDays(-1), QTime(9, 0)));
  QString length = "48", seconds = "30";
  UPDATE_MAN_LOG(st, length, seconds);
  for (const QTime& when : {QTime(9, 0), QTime(9, 5)}) {
    t.clock->setNow(QDateTime(kDay, when));
    length = "60";
    UPDATE_MAN_LOG(st, length, seconds);
  }
  // The day before keeps its own cut; the day's two cuts add up in a row of its own.
  EXPECT_EQ(Column("OPTIONS.MDB", "MAN_LOG", "Linear_FT"), QStringList({"4.0", "10.0"}));
  EXPECT_EQ(Column("OPTIONS.MDB", "Performance_LOG", "Man_Len_Cut"), QStringList({"4.0", "10.0"}));
}

TEST_F(DayWithoutMidnight, CountersAreDatedTheDay) {
  ASSERT_TRUE(Update_REPORT_DATA(st, 1, counter::Cuts, 0));
  EXPECT_EQ(Column("VRORPT.MDB", "CURRENT", "DATE"), QStringList{"2026-09-06 00:00:00"});
  const auto row = Read_Counter_Row(st, "CURRENT");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->DATE, kDay);
}

}  // namespace
