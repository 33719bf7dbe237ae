#include "records/booking.h"

#include <QDir>
#include <QRandomGenerator>

#include "common/kill_child.h"
#include "records/report_table.h"
#include "records_fixture.h"

namespace {

// A cut list beside the record databases: the caller's own part of a cut's booking.
class Booking : public RecordsFixture {
 protected:
  Booking() {
    Database db;
    db.create(t.path("cutlist.mdb"));
    db.exec("CREATE TABLE LIST (QTY_CUT INTEGER)");
    db.exec("INSERT INTO LIST VALUES (0)");
    st.shell.STATION_NAME = "LINE2";
  }

  // One cut as the production run books it; `failAt` makes one step fail.
  BookingResult Cut(BookingStage failAt = BookingStage::None) {
    Database list;
    EXPECT_TRUE(list.open(t.path("cutlist.mdb")));
    return Run_Booking(st, list, [&](RecordsAttachment& records) {
      if (!list.exec("UPDATE LIST SET QTY_CUT = QTY_CUT + 1"))
        return BookingResult::Failed(BookingStage::Caller, list.lastError());
      ReportRecord piece;
      piece.NAME = "P";
      piece.FINISH = "W";
      BookingResult r = records.ADD_REPORT_DATA(piece);
      if (r.written()) r = records.Update_REPORT_DATA({1, counter::Pieces, 0});
      if (r.written() && failAt == BookingStage::Caller)
        r = BookingResult::Failed(BookingStage::Caller, {dberr::Generic, "refused"}, "LIST");
      return r;
    });
  }

  struct State {
    int listCut, pieceRows;
    double currentPieces, totalPieces;
    bool operator==(const State&) const = default;
  };
  State Now() {
    Database list, report, counters;
    list.open(t.path("cutlist.mdb"));
    report.open(t.path("VRO_REPORT.MDB"));
    counters.open(t.path("VRORPT.MDB"));
    return {list.scalar("SELECT QTY_CUT FROM LIST").toInt(),
            report.scalar("SELECT count(*) FROM \"P~W\"").toInt(),
            counters.scalar("SELECT PIECES FROM CURRENT").toDouble(),
            counters.scalar("SELECT PIECES FROM TOTAL").toDouble()};
  }
};

TEST_F(Booking, CutListRecordsAndCountersCommitTogether) {
  ASSERT_TRUE(Cut().written());
  EXPECT_EQ(Now(), (State{1, 1, 1, 1}));

  // The caller's own failure takes the records and counters back too, both tries.
  EXPECT_EQ(Cut(BookingStage::Caller).stage, BookingStage::Caller);
  EXPECT_EQ(Now(), (State{1, 1, 1, 1}));
  EXPECT_EQ(ErrorLog().count("BOOKING --3000-refused"), 2);

  // A counter row that cannot be written takes the cut-list row and the record back.
  {
    Database counters;
    ASSERT_TRUE(counters.open(t.path("VRORPT.MDB")));
    ASSERT_TRUE(counters.exec("DELETE FROM TOTAL"));
  }
  EXPECT_EQ(Cut().error.number, dberr::NoCurrentRecord);
  EXPECT_EQ(Now(), (State{1, 1, 1, 0}));
  EXPECT_TRUE(ErrorLog().contains("BOOKING - NOT WRITTEN -- TOTAL: Report_Index=1"));
  // The connection is the caller's again: nothing stays attached.
  Database list;
  ASSERT_TRUE(list.open(t.path("cutlist.mdb")));
  EXPECT_TRUE(list.exec("ATTACH DATABASE ? AS cl_vro_report", {t.path("VRO_REPORT.MDB")}));
}

// Kills a child that books cuts in a loop at random points; after every kill the files open,
// pass the engine's integrity check, and hold whole cuts only.
TEST_F(Booking, KilledWriterLeavesWholeBookingsOnly) {
  const QString part = "SASH-'\"~; ../Ü";
  const QString table = Part_Report_Table_Name(part, "WHITE");
  QRandomGenerator random(20261214);
  int interrupted = 0;
  constexpr int kKills = 60;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(
        Kill_Child_Mid_Write(RECORDS_CRASH_WRITER, {t.dir.path(), part}, random, 20000));
    if (!QDir(t.dir.path()).entryList({"*-journal", "*-mj*"}).isEmpty()) ++interrupted;

    BookingFiles files;
    ASSERT_NO_FATAL_FAILURE(files.open(t));
    Database &list = files.list, &report = files.report, &counters = files.counters;

    const QString pieces = "FROM " + quoteIdentifier(table) + " WHERE BATCH = 0";
    const int cut = list.scalar("SELECT QTY_CUT FROM LIST").toInt();
    EXPECT_EQ(report.scalar("SELECT coalesce(sum(QTY), 0) " + pieces).toInt(), cut);
    const int stock = report.scalar("SELECT count(*) FROM OPTIMIZATION").toInt();
    EXPECT_EQ(report.scalar("SELECT count(*) FROM " + quoteIdentifier(table) + " WHERE BATCH = 1")
                  .toInt(),
              stock);
    for (const char* row : {"CURRENT", "TOTAL"}) {
      const QString from = QString(" FROM ") + row;
      EXPECT_EQ(counters.scalar("SELECT PIECES" + from).toInt(), cut) << row;
      EXPECT_EQ(counters.scalar("SELECT CUTS" + from).toInt(), cut) << row;
      EXPECT_EQ(counters.scalar("SELECT NO_STICKS" + from).toInt(), stock) << row;
      EXPECT_EQ(counters.scalar("SELECT PATTERNS" + from).toInt(), stock) << row;
    }
    // Every row whole: no column the booking writes is left empty.
    for (const QString& t : {table, QString("OPTIMIZATION")}) {
      EXPECT_EQ(
          report
              .scalar("SELECT count(*) FROM " + quoteIdentifier(t) +
                          " WHERE JOB_NAME IS NULL OR NAME IS NOT ? OR xDATE IS NULL OR xTIME "
                          "IS NULL OR Yield IS NOT '91.5%' OR Machine_No IS NOT 'LINE2'",
                      {part})
              .toInt(),
          0)
          << t.toStdString();
    }
  }
  // The kills came in the middle of bookings, not only between them.
  EXPECT_GT(interrupted, 0);
}

}  // namespace
