/*
 * Runs the stock study over a range of stick lengths and checks what it leaves behind. A test sets
 * the range and the rail's pieces on a station, calls SSCommand5_Click, then reads back the run
 * report, the one-line summary and the STOCK_OPT rows. Dialog answers are scripted before the
 * command, because it asks while it runs. Pattern scoring and the typed limits are tested on their
 * own, without a study.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "common/test_station.h"

#include "common/unchangeable_file.h"
#include "optimizer/optimize_command.h"
#include "optimizer/part_selection.h"
#include "optimizer/plan_fixture.h"
#include "optimizer/stock_study.h"
#include "platform/db/record_set.h"
#include "platform/db/station_db.h"
#include "records/records_fixture.h"

namespace {

TEST(StockStudyScore, ARestLongerThanTheMinimumDropCountsAsAUsableDrop) {
  struct Case {
    const char* what;
    QList<StudyPattern> patterns;
    double stick, minDrop;
    int sticks;
    double mean, good;
  };
  // At yield 0.90 a 240 stick leaves 240 * 0.10 = 24. Above a minimum of 12 that raises the yield
  // to 0.9891, which also passes the 95 % mark; below a minimum of 30 it stays 0.90 and adds
  // nothing to the good sum. In the weighed case the rests of 3 and 7 are both under 30, so the
  // mean is 3.84 / 4 = 0.96 and only the three sticks at 0.97 are good.
  const Case cases[] = {
      {"rest 24 beyond a minimum of 12", {{1, 0.90}}, 240, 12, 1, 0.9891, 0.9891},
      {"rest 24 within a minimum of 30", {{1, 0.90}}, 240, 30, 1, 0.90, 0},
      {"weighed by repeats; only 95 % and more are good",
       {{3, 0.97}, {1, 0.93}},
       100,
       30,
       4,
       (3 * 0.97 + 0.93) / 4,
       3 * 0.97},
      {"no patterns", {}, 190, 12, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StudyScore s = Score_Study_Run(c.patterns, c.stick, c.minDrop);
    EXPECT_EQ(s.sticks, c.sticks);
    EXPECT_NEAR(s.meanYield, c.mean, 1e-9);
    EXPECT_NEAR(s.goodYieldSum, c.good, 1e-9);
  }
}

// A study station with rail 0's pieces of P1 in the part selection's hands.
struct StudyStation : PlanStation {
  // The batch "7" set here is the value the study's database row must later carry in strTEMP2.
  StudyStation() {
    Make_Record_Databases(t);
    st.shell.CONTROLLER_TYPE = 1000;
    st.cutlists.CUR_BATCH = "7";
  }
  // The CR LF that closes the last line leaves one empty entry after the split; it is removed so
  // that size() counts lines. Empty text gives an empty list.
  QStringList lines(const QString& file) {
    QStringList out = QString::fromLatin1(t.read(file)).split("\r\n");
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
  }
  // Gives no rows when the database or the table cannot be opened, so callers check the row count
  // before they index into the list.
  QList<QVariantMap> studyRows() {
    Database db;
    RecordSet rs;
    QList<QVariantMap> out;
    if (!openStationDatabase(db, st, "VRO_REPORT.MDB") || !rs.openTable(db, "STOCK_OPT"))
      return out;
    for (; !rs.isEOF(); rs.moveNext()) {
      QVariantMap row;
      for (const QString& c : rs.columnNames()) row[c] = rs.value(c);
      out << row;
    }
    return out;
  }
};
struct StockStudy : ::testing::Test, StudyStation {};

// The range of stick lengths is typed as lengths: a fraction is its decimal (190 1/2, not 1901).
TEST(StockStudyLimits, LengthsTypedWithAFractionKeepTheirValue) {
  TestStation t;
  // The two answers spell the fraction differently, after a blank and after a hyphen. The hyphen
  // joins and does not subtract: 240-1/4 has to become 240.25, not 239.75.
  t.dialogs->expect("MINIMUM Length", msgbox::Ok, "190 1/2")
      .expect("MAXIMUM Length", msgbox::Ok, "240-1/4")
      .expect("DUAL Extrusions", msgbox::Yes)
      .expect("RESET DATABASE", msgbox::No);
  Ask_Study_Limits(*t);
  EXPECT_FLOAT_EQ(t->cutlists.DUAL_MIN_LENGTH, 190.5f);
  EXPECT_FLOAT_EQ(t->cutlists.DUAL_MAX_LENGTH, 240.25f);
}

TEST_F(StockStudy, EveryLengthOfTheRangeAloneThenPairedWithTheBestCandidate) {
  st.cutlists.DUAL_MIN_LENGTH = 190;
  st.cutlists.DUAL_MAX_LENGTH = 192;
  railPieces(0, {{50, 7}, {40, 5}, {33, 4}});
  SSCommand5_Click(st, 0);

  const QStringList runs = lines("YIELD_REPORT.DAT");
  // One heading, three lengths alone (190, 191, 192) and three paired runs make 7 lines.
  ASSERT_EQ(runs.size(), 7) << runs.join("\n").toStdString();
  EXPECT_EQ(runs[0], "Date,Time,NAME,Mill LENGTH,YIELD,PIECES,LOADS,");
  for (int i = 1; i <= 3; ++i) {
    const QStringList f = runs[i].split(',');
    ASSERT_EQ(f.size(), 8) << runs[i].toStdString();
    EXPECT_EQ(f[2], "P1");
    EXPECT_EQ(f[3], QString::number(189 + i));
    EXPECT_TRUE(f[4].endsWith("% "));
  }
  for (int i = 4; i <= 6; ++i) {
    const QStringList f = runs[i].split(',');
    ASSERT_EQ(f.size(), 9) << runs[i].toStdString();
    EXPECT_EQ(f[3], QString::number(186 + i));
    EXPECT_EQ(f[8], "");  // the closing comma
  }
  const QStringList summary = lines("YIELD_REPORT_SUM.DAT");
  ASSERT_EQ(summary.size(), 1);
  const QStringList s = summary[0].split(',');
  ASSERT_EQ(s.size(), 11) << summary[0].toStdString();
  EXPECT_EQ(s[2], "P1");
  EXPECT_EQ(s[3], "WHITE");
  EXPECT_EQ(s[4], "SINGLE ");
  EXPECT_EQ(s[7], "DOUBLE ");
  EXPECT_NE(s[8], "0");  // a best pair was found

  const auto rows = studyRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["NAME"].toString(), "P1");
  EXPECT_EQ(rows[0]["strTEMP2"].toString(), "7");
  // Ties the two outputs together: the single length's value in the summary must also open
  // LENGTH1_DATA in the database.
  EXPECT_TRUE(rows[0]["LENGTH1_DATA"].toString().startsWith(s[5] + " / "));
  EXPECT_TRUE(rows[0]["Overall_Yield"].toString().endsWith("%"));
  // Nothing to cut: the rail has no plan.
  EXPECT_TRUE(plan(0).empty());
  EXPECT_TRUE(t.dialogs->allAnswered());
}

// A stock file that cannot be replaced ends the study at once: no length is scored on the stock
// file an earlier run left.
TEST_F(StockStudy, AStockFileThatCannotBeWrittenScoresNoLength) {
  t.write("lenfit.stk", " 2 \\ 1 \\144.\\ 9999 \\ 1 \\.125\\ 1 \\ 3 \\ 20 \\");
  // Holds the stock file written above in place for the rest of the test, so the study meets a
  // file it cannot replace.
  const UnchangeableFile old(t.path("lenfit.stk"));
  if (!old.held()) GTEST_SKIP() << "files cannot be made unchangeable here";
  st.cutlists.DUAL_MIN_LENGTH = 190;
  st.cutlists.DUAL_MAX_LENGTH = 192;
  railPieces(0, {{50, 7}, {40, 5}});
  t.dialogs->expect("lenfit.stk COULD NOT BE WRITTEN", msgbox::Ok);
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
  // At most the heading may be there; a second line would mean that a length was scored.
  EXPECT_LE(lines("YIELD_REPORT.DAT").size(), 1)
      << lines("YIELD_REPORT.DAT").join("\n").toStdString();
}

TEST_F(StockStudy, OnePatternOrNoPairsLeaveThePairValuesAtZero) {
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    bool skipPairs;
    int runLines;
  };
  // Three pieces of 60 need 180 and fit one stick of 190, so the study ends after its first length
  // and writes one run line although the range holds two. With pairs declined both lengths are run
  // alone, which gives two lines.
  const Case cases[] = {
      {"the first length cuts everything in one pattern", {{60, 3}}, false, 1},
      {"pairs declined", {{50, 7}, {40, 5}}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a station of its own, so the report lines and database rows of one case are
    // not counted in the next.
    StudyStation f;
    f.st.cutlists.DUAL_MIN_LENGTH = 190;
    f.st.cutlists.DUAL_MAX_LENGTH = 191;
    f.st.cutlists.SKIP_DUAL_EXTRUSIONS = c.skipPairs;
    f.railPieces(0, c.pieces);
    SSCommand5_Click(f.st, 0);
    EXPECT_EQ(f.lines("YIELD_REPORT.DAT").size(), 1 + c.runLines);
    const QStringList s = f.lines("YIELD_REPORT_SUM.DAT").value(0).split(',');
    ASSERT_EQ(s.size(), 11);
    EXPECT_EQ(s[8], "0");
    EXPECT_EQ(s[9], "0");
    const auto rows = f.studyRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]["LENGTH2_DATA"].toString().startsWith("0 / 0 , 0 / 0"));
  }
}

// A length the pieces do not fit fails its run: the study scores nothing from the result files an
// earlier run left, tries no pair and records an empty result.
TEST_F(StockStudy, AFailedRunScoresNothingFromAnEarlierResult) {
  // The planted result has a yield of 0.95. If the study read it after a failed run, it would show
  // up as a run line and as values other than zero in the summary.
  t.write("lenfit.cut", "1\r\n3\\189.5\\1\\1\\1\\\r\nEND OF RUN\\\r\n");
  t.write("lenfit.yld", "0.95\r\n");
  st.cutlists.DUAL_MIN_LENGTH = 190;
  st.cutlists.DUAL_MAX_LENGTH = 191;
  // The piece of 195 is longer than both 190 and 191, so no length in the range can cut the order,
  // even though the pieces of 40 would fit.
  railPieces(0, {{195, 1}, {40, 5}});
  t.dialogs->expect("OUT OF STOCK", msgbox::Ok);
  SSCommand5_Click(st, 0);
  EXPECT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(lines("YIELD_REPORT.DAT"),
            QStringList{"Date,Time,NAME,Mill LENGTH,YIELD,PIECES,LOADS,"});
  const QStringList s = lines("YIELD_REPORT_SUM.DAT").value(0).split(',');
  ASSERT_EQ(s.size(), 11);
  EXPECT_EQ(s[5], "0");
  EXPECT_EQ(s[8], "0");
  EXPECT_EQ(s[9], "0");
  // A failed study still adds its row, with zeros in place of the values.
  const auto rows = studyRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["LENGTH1_DATA"].toString(), "0 / 0");
}

}  // namespace
