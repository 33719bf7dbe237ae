/*
 * Checks how a stock length and its pieces become a list of saw and drill positions, written as
 * position,operation entries that each end in a backslash. A plan reads the station's parameters,
 * stores its rows in table FAB_SEQ of OPTIONS.MDB, writes a log and returns the list, or an empty
 * string when it fails. The tests compare all three results, then the upkeep of the table, the
 * planning of a rail's own pattern, and the reader that turns a list back into entries. Text files
 * and database lie in the test station's own folder, and its clock is set by hand.
 */
#include "run/fab_sequence_plan.h"

#include <gtest/gtest.h>

#include <QSqlRecord>

#include "common/test_station.h"
#include "platform/db/database.h"

namespace {

// A build-12 station with OPTIONS.MDB and the error log switched on; rail 0 holds a
// material with trim 0.5 and kerf 0.125, and 2 in. of back-up distance.
class FabSequencePlan : public ::testing::Test {
 protected:
  // Checks here use EXPECT, since gtest's ASSERT macros return from the function and cannot be
  // used in a constructor. The database is created without tables, so planning has to make FAB_SEQ
  // itself.
  FabSequencePlan() {
    t.write("DEBUG.txt", "");
    Database db;
    EXPECT_TRUE(db.create(t.path("OPTIONS.MDB")));
    db.close();
    st.shell.machineRecord.Mfg_Number = 12;
    Parameters& p = st.shell.params;
    p.BACKUP_DISTANCE[0] = 2;
    p.MAT_TRIM[0] = 0.5f;
    p.MAT_SAW_KERF[0] = 0.125f;
    t.clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(15, 58, 7)));
  }

  // FAB_SEQ's rows as "position,operation" in table order.
  QStringList TableRows() {
    // A database that does not open, or a query that fails, gives an empty list. Dates are reduced
    // to the word dated, and a null date adds nothing.
    QStringList out;
    Database db;
    if (!db.open(t.path("OPTIONS.MDB"))) return out;
    auto q = db.select("SELECT LENGTH, FAB, xDATE FROM FAB_SEQ ORDER BY rowid");
    while (q && q->next())
      out << QString::number(q->value(0).toDouble()) + ',' + q->value(1).toString() +
                 (q->value(2).isNull() ? "" : ",dated");
    return out;
  }

  TestStation t;
  Station& st = *t;
};

TEST_F(FabSequencePlan, OperationListsFromTheFarEndTowardTheSaw) {
  struct Case {
    const char* name;
    QList<FabSequencePiece> pieces;
    qint16 build = 12;
    float offset = 0, minCut = 0, drillOffset = 0;
    QString expected;
  };
  // With 100 in. of stock, LOAD is 100 + 2 = 102 and the trim cut is 100 - 0.5 - 0.125 = 99.375. A
  // 30 in. piece and its kerf then put the next cut at 69.25. A hole 5 in. into that piece gives
  // FAB1 at 99.375 - 5 = 94.375 and FAB2 at 99.375 - 25 = 74.375, the same distance from the other
  // end. Entries after LOAD run from high to low, and at equal positions the drills come before
  // the saw.
  const QList<Case> cases{
      {"no holes: the trim cut and one cut per piece",
       {{30, ""}, {20, "FAB-2^X"}},
       12,
       0,
       0,
       0,
       R"(102,LOAD\99.375,SAW\69.25,SAW\49.125,SAW\)"},
      {"a hole from either end of the first piece",
       {{30, R"(A\5\)"}, {20, ""}},
       12,
       0,
       0,
       0,
       R"(102,LOAD\99.375,SAW\94.375,FAB1\74.375,FAB2\69.25,SAW\49.125,SAW\)"},
      {"a hole in the middle: both heads at once",
       {{30, R"(A\15)"}},
       12,
       0,
       0,
       0,
       R"(102,LOAD\99.375,SAW\84.375,FAB1FAB2\69.25,SAW\)"},
      {"comma remarks: the second field is the hole text; without \\ no holes",
       {{30, R"(FAB-1,A\5\,X)"}, {20, "5,10"}},
       12,
       0,
       0,
       0,
       R"(102,LOAD\99.375,SAW\94.375,FAB1\74.375,FAB2\69.25,SAW\49.125,SAW\)"},
      {"another build drills with the first head only",
       {{30, R"(A\5\10\)"}},
       0,
       0,
       0,
       0,
       R"(102,LOAD\99.375,SAW\94.375,FAB1\89.375,FAB1\69.25,SAW\)"},
      {"offset, drill distance and the material's drill offset; holes rounded to 3 places",
       {{30, R"(A\5.12345\)"}},
       12,
       0.25f,
       10,
       1.5f,
       R"(102,LOAD\105.627,FAB1\99.375,SAW\85.873,FAB2\69,SAW\)"},
      {"holes at both ends of a piece: each head drills at either end, the trim cut after them",
       {{30, R"(A\0\30\)"}},
       12,
       0,
       0,
       0,
       R"(102,LOAD\99.375,FAB1FAB2\99.375,SAW\69.375,FAB1FAB2\69.25,SAW\)"},
      {"no piece left: the trim cut alone", {}, 12, 0, 0, 0, R"(102,LOAD\99.375,SAW\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st.shell.machineRecord.Mfg_Number = c.build;
    st.shell.params.MAT_OFFSET[0] = c.offset;
    st.shell.params.MIN_CUT_LENGTH[0] = c.minCut;
    // Added to the hole positions together with MIN_CUT_LENGTH. In the offset case 10 + 1.5 moves
    // both heads by 11.5, so FAB1 lands at 105.627, beyond LOAD, which still comes first. The
    // offset of 0.25 lengthens the piece, so its cut falls at 69 instead of 69.25.
    st.optimizer.MAT_STR_TEMP[0] = c.drillOffset;
    const QString list = Plan_Fab_Sequence(st, 100, 0, c.pieces);
    EXPECT_EQ(list, c.expected);
    // The list reads back entry by entry.
    const auto ops = Fab_Operations(list);
    // Must be checked before the entries are read, because a list that cannot be parsed gives no
    // value.
    ASSERT_TRUE(ops);
    EXPECT_EQ(ops->first().operation, "LOAD");
    EXPECT_FLOAT_EQ(ops->first().position, 102);
  }
}

// The 150 in. plan goes first and must leave no trace in table or log. The drill distance 3 and
// the drill offset -3 cancel out, so the log reads Drill Dist =0 and the holes stay at 84.375.
TEST_F(FabSequencePlan, TableAndLogHoldTheLatestPlanOnly) {
  Plan_Fab_Sequence(st, 150, 0, {{40, "OLD"}});
  st.shell.params.MIN_CUT_LENGTH[0] = 3;
  st.optimizer.MAT_STR_TEMP[0] = -3;
  Plan_Fab_Sequence(st, 100, 0, {{30, R"(A\15\)"}, {20, "PLAIN"}});

  // The table keeps every row in the order it was planned, LOAD and the two holes apart,
  // with no date.
  EXPECT_EQ(TableRows(), QStringList({"102,LOAD", "99.375,SAW", "84.375,FAB1", "84.375,FAB2",
                                      "69.25,SAW", "49.125,SAW"}));
  // The log joins the two heads into one FAB1FAB2 line, as the returned list does, and leaves out
  // LOAD. Its time is the clock's 15:58:07 in 12-hour form.
  EXPECT_EQ(QString::fromLatin1(t.read("FAB_SEQUENCE.LOG")),
            "12/14/2026-3:58:07 PM\r\n"
            "Start Length = 100/ Kerf =0.125/ Trim = 0.5/ Drill Dist =0\r\n"
            "30-A\\15\\\r\n"
            "20-PLAIN\r\n"
            "99.375,SAW\\\r\n"
            "84.375,FAB1FAB2\\\r\n"
            "69.25,SAW\\\r\n"
            "49.125,SAW\\\r\n");
}

// One bad piece refuses the whole plan, even when the pieces before it are good. The texts cover a
// missing distance, one that is no number, an empty one, 20.5 in a 20 in. piece, and -1.
TEST_F(FabSequencePlan, BadHoleTextsAndAMissingDatabaseGiveNoPlan) {
  // A distance beyond the 20 in. piece, or before its leading end, would drill the pieces
  // beside it.
  for (const QString& remarks : {QString(R"(A\)"), QString(R"(A\5\x\)"), QString(R"(A\\5\)"),
                                 QString(R"(A\5\20.5\)"), QString(R"(A\-1\)")}) {
    SCOPED_TRACE(remarks.toStdString());
    EXPECT_EQ(Plan_Fab_Sequence(st, 100, 0, {{30, "PLAIN"}, {20, remarks}}), "");
    // The log shows how far the plan got and is closed, so the next plan writes it again.
    const QString log = QString::fromLatin1(t.read("FAB_SEQUENCE.LOG"));
    // A piece is logged before its holes are read, so the bad remarks are the last line and no
    // operations follow.
    EXPECT_TRUE(log.endsWith("30-PLAIN\r\n20-" + remarks + "\r\n")) << log.toStdString();
    EXPECT_NE(Plan_Fab_Sequence(st, 100, 0, {{30, "PLAIN"}}), "");
  }
  EXPECT_TRUE(QString::fromLatin1(t.read("error.log")).contains("hole distance not a number"));
  EXPECT_TRUE(QString::fromLatin1(t.read("error.log"))
                  .contains(R"(hole distance outside its piece: A\-1\)"));

  // Without the database there is no plan, and trying must not leave a new, empty file behind.
  QFile::remove(t.path("OPTIONS.MDB"));
  EXPECT_EQ(Plan_Fab_Sequence(st, 100, 0, {{30, "PLAIN"}}), "");
  EXPECT_FALSE(QFile::exists(t.path("OPTIONS.MDB")));
}

TEST_F(FabSequencePlan, CreateKeepsAYearOfRowsAndRemakesAnOtherLayout) {
  {
    Database db;
    ASSERT_TRUE(db.open(t.path("OPTIONS.MDB")));
    ASSERT_TRUE(db.createTable("FAB_SEQ", {{"LENGTH", ColumnType::Single, 0, {}},
                                           {"FAB", ColumnType::Text, 0, {}},
                                           {"xDATE", ColumnType::DateTime, 0, {}}}));
    // The clock stands at 14 December 2026, so these rows lie one day beyond a year and one day
    // within it. Only the second may stay.
    for (const QDate day : {QDate(2025, 12, 13), QDate(2025, 12, 15)})
      ASSERT_TRUE(db.exec("INSERT INTO FAB_SEQ VALUES (?, ?, ?)",
                          {1.5, "SAW", toDbDateTime(QDateTime(day, QTime(8, 0)))}));
    // A row without a date has no age to judge by and is kept.
    ASSERT_TRUE(db.exec("INSERT INTO FAB_SEQ (LENGTH, FAB) VALUES (2.5, 'FAB1')"));
  }
  EXPECT_EQ(Create_FAB_SEQ_TABLE(st, "FAB_SEQ"), "FAB_SEQ");
  EXPECT_EQ(TableRows(), QStringList({"1.5,SAW,dated", "2.5,FAB1"}));

  {
    Database db;
    ASSERT_TRUE(db.open(t.path("OPTIONS.MDB")));
    ASSERT_TRUE(db.dropTable("FAB_SEQ"));
    // Has only one of the three columns. Such a table is replaced by an empty one, so the row 7 is
    // lost.
    ASSERT_TRUE(db.createTable("FAB_SEQ", {{"LENGTH", ColumnType::Single, 0, {}}}));
    ASSERT_TRUE(db.exec("INSERT INTO FAB_SEQ VALUES (7)"));
  }
  EXPECT_EQ(Create_FAB_SEQ_TABLE(st, "FAB_SEQ"), "FAB_SEQ");
  EXPECT_EQ(TableRows(), QStringList());
  // Even a plan without pieces stores its LOAD and trim rows, which shows that the remade table
  // takes them.
  EXPECT_NE(Plan_Fab_Sequence(st, 100, 0, {}), "");

  QFile::remove(t.path("OPTIONS.MDB"));
  EXPECT_EQ(Create_FAB_SEQ_TABLE(st, "FAB_SEQ"), "");
  EXPECT_FALSE(QFile::exists(t.path("OPTIONS.MDB")));
}

// Selecting index 1 leaves out the 40 in. piece and its hole. The 30 in. piece has no holes and
// ends at 69.25, so the 20 in. piece gets FAB1 at 69.25 - 5 = 64.25 and FAB2 at 69.25 - 15 =
// 54.25.
TEST_F(FabSequencePlan, TheRailsPatternIsPlannedFromItsCurrentPiece) {
  RailWork& w = st.run.rail[0];
  w.LST_OPT.fill({"40", "30", "20"});
  w.lst_REMARKS.fill({R"(A\5\)", "", R"(A\5\)"});
  w.LST_OPT.select(1);
  EXPECT_EQ(CALCULATE_NZT_RUN(st, 100, 0),
            R"(102,LOAD\99.375,SAW\69.25,SAW\64.25,FAB1\54.25,FAB2\49.125,SAW\)");
}

// An empty text is a valid list of no entries, and a negative position is accepted. A broken list
// gives no value at all, even if its first entries are good.
TEST(FabOperations, ReadEntriesAndRefuseBrokenLists) {
  const auto ops = Fab_Operations(R"(102,LOAD\84.375,FAB1FAB2\-1.5,SAW\)");
  ASSERT_TRUE(ops);
  ASSERT_EQ(ops->size(), 3);
  EXPECT_FLOAT_EQ((*ops)[1].position, 84.375f);
  EXPECT_EQ((*ops)[1].operation, "FAB1FAB2");
  EXPECT_FLOAT_EQ((*ops)[2].position, -1.5f);
  EXPECT_TRUE(Fab_Operations("")->isEmpty());
  // In turn: the last entry is not closed by a backslash, an entry has no comma, a position is no
  // number, and an operation is empty.
  for (const char* broken : {R"(102,LOAD\99.375,SAW)", R"(102,LOAD\SAW\)", R"(x,SAW\)", R"(102,\)"})
    EXPECT_FALSE(Fab_Operations(broken)) << broken;
}

}  // namespace
