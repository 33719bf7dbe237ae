#include <gtest/gtest.h>

#include "common/test_station.h"
#include "platform/db/database.h"
#include "run/drill_table.h"
#include "services/station.h"

namespace {

struct DrillRow {
  int number;
  QVariant percent, offset0, offset1;
};

// Fabrication.mdb with its table DRILL, as the installation brings it.
struct DrillTable : ::testing::Test {
  TestStation t;
  Station& st = *t;

  void SetUp() override {
    write({{12, "25,75,", "3,4", "1,2"},
           {2, "50", QVariant(), QVariant()},
           {5, "25", "1", "1"},
           {6, "10,20,30", "1,2", ""},
           {3, "10,20,30,40", "0.5", "0.5"},
           {7, "0", "0", "0"},
           {9, "", "1", "1"}});
  }
  void write(const std::vector<DrillRow>& rows) {
    Database db;
    ASSERT_TRUE(db.create(st.files.path("Fabrication.mdb")));
    ASSERT_TRUE(db.createTable("DRILL", {{"FabNumber", ColumnType::Integer},
                                         {"HolePercent", ColumnType::Text},
                                         {"HoleOffset0", ColumnType::Text},
                                         {"HoleOffset1", ColumnType::Text},
                                         {"PartName", ColumnType::Text},
                                         {"PartNumber", ColumnType::Text}}));
    for (const DrillRow& r : rows)
      ASSERT_TRUE(
          db.exec("INSERT INTO DRILL (FabNumber, HolePercent, HoleOffset0, HoleOffset1) "
                  "VALUES (?, ?, ?, ?)",
                  {r.number, r.percent, r.offset0, r.offset1}));
  }

  // Rail 0's pattern: its lengths and remarks, the current piece first.
  void pattern(const QStringList& lengths, const QStringList& remarks) {
    RailWork& w = st.run.rail[0];
    w.LST_OPT.fill(lengths);
    w.LST_OPT.select(0);
    w.lst_REMARKS.fill(remarks);
    w.lst_REMARKS.select(0);
  }
};

TEST_F(DrillTable, DrillStringsOfFabricationCodes) {
  struct Case {
    QString code;
    int rail;
    QString drill;
  } cases[] = {
      {"FAB-12", 1, "2,0.25,1,0.75,2,"},
      {"FAB-12", 0, "2,0.25,3,0.75,4,"},
      {" FAB-12 ", 0, "2,0.25,3,0.75,4,"},
      {"FAB12", 0, "1,0.5,0,"},  // the fourth character is skipped: number 2
      {"FAB-2", 1, "1,0.5,0,"},  // no offsets: 0
      {"12", 0, "0,0,0,"},
      {"", 0, "0,0,0,"},
      {"FAB-0", 0, "0,0,0,"},
      {"FAB-99", 0, "0,0,0,"},  // no row
      {"FAB-7", 0, "0,0,0,"},   // no hole position
      // Fewer offsets than holes: a missing one is the first, and every hole keeps its place.
      {"FAB-6", 0, "3,0.1,1,0.2,2,0.3,1,"},
      {"FAB-6", 1, "3,0.1,0,0.2,0,0.3,0,"},
      {"FAB-3", 0, "4,0.1,0.5,0.2,0.5,0.3,0.5,0.4,0.5,"},
      {"FAB-9", 0, ""},      // a row without hole positions cannot be read
      {"FAB-40000", 0, ""},  // beyond the numbers of the table
  };
  for (const Case& c : cases)
    EXPECT_EQ(Get_DRILL_Info(st, c.code, c.rail), c.drill) << c.code.toStdString();
}

TEST_F(DrillTable, WithoutTheDatabaseNothingIsDrilled) {
  QFile::remove(st.files.path("Fabrication.mdb"));
  EXPECT_EQ(Get_DRILL_Info(st, "FAB-12", 0), "");
  pattern({"30", "40"}, {"FAB-12^", "FAB-5^"});
  EXPECT_FALSE(EARLYDrillCheck(st, 0));
}

TEST_F(DrillTable, EarlyDrillingWhenTheNextPiecesFirstHoleIsTooCloseToTheSaw) {
  // Next piece 40 in., first hole at 25 % + 1 in., kerf 0.125: 11.125 in. from the saw.
  st.shell.params.MAT_SAW_KERF[0] = 0.125f;
  pattern({"30", "40"}, {"FAB-12^LEFT", "FAB-5^"});
  struct Case {
    float minCut;
    bool early;
  } cases[] = {{12, true}, {11.125f, false}, {11, false}};
  for (const Case& c : cases) {
    st.shell.params.MIN_CUT_LENGTH[0] = c.minCut;
    EXPECT_EQ(EARLYDrillCheck(st, 0), c.early) << c.minCut;
    EXPECT_EQ(st.run.rail[0].DRILL_INFO, "1,0.25,1,") << "the next piece's holes";
  }

  // A metric station lists the same pieces in millimetres: the hole lies as far from the saw.
  st.shell.params.UNIT_FACTOR = 25.4f;
  st.shell.params.METRIC = -1;
  st.shell.params.MIN_CUT_LENGTH[0] = 12;
  pattern({"762", "1016"}, {"FAB-12^LEFT", "FAB-5^"});
  EXPECT_TRUE(EARLYDrillCheck(st, 0));
}

TEST_F(DrillTable, NoLookAheadFromTheLastPieceOrAPieceWithoutHoles) {
  st.shell.params.MIN_CUT_LENGTH[0] = 100;
  pattern({"30", "40"}, {"", "FAB-5^"});
  EXPECT_FALSE(EARLYDrillCheck(st, 0));
  EXPECT_EQ(st.run.rail[0].DRILL_INFO, "0,0,0,") << "the current piece's string";

  pattern({"30"}, {"FAB-12"});
  EXPECT_FALSE(EARLYDrillCheck(st, 0));
  EXPECT_EQ(st.run.rail[0].DRILL_INFO, "2,0.25,3,0.75,4,");
}

}  // namespace
