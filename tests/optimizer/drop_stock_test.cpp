/*
 * Checks the text lists that the optimizer helpers build from the rack tables of a station. Each
 * test fills racks through the shared fixture, calls one helper on that station and compares the
 * exact string, separators included, because callers split it by position. Some tests also check
 * state left on the station, such as MATERIAL_AXIS and the rail lists. The later tests cover the
 * order of storage racks, the smallest drop worth keeping and the lookup of a length in a comma
 * list.
 */
#include <gtest/gtest.h>

#include "optimizer/drop_stock.h"
#include "rack_fixture.h"
#include "services/basic.h"

namespace {

// Part P1 in white: drops in DROPS, mill lengths in STOCK, and a rack named like a stock rack
// that holds drops. Trim 0.5, kerf 0.125.
struct StockRacks : Racks {
  StockRacks() {
    // Only the first two rows can match P1 in white with something to cut. The others each fail on
    // one point: quantity 0, length 0, another part or another finish.
    makeRack("DROPS", {{1, 1, "P1", "WHITE", 2, 48.5},
                       {1, 2, "P1", "WHITE", 1, 60},
                       {2, 1, "P1", "WHITE", 0, 36},
                       {2, 2, "P1", "WHITE", 5, 0},
                       {3, 1, "P2", "WHITE", 1, 50},
                       {3, 2, "P1", "RED", 1, 50}});
    makeRack("STOCK",
             {{1, 1, "P1", "WHITE", 26, 144},
              {1, 2, "P1", "WHITE", 25, 192},
              {2, 1, "P1", "WHITE", 30, 120}},
             {"STOCK", 1, 12, 288});
    makeRack("STOCK2", {{1, 1, "P1", "WHITE", 40, 96}});
    for (int r = 0; r < 2; ++r) {
      st.shell.params.MAT_TRIM[r] = 0.5f;
      st.shell.params.MAT_SAW_KERF[r] = 0.125f;
    }
  }
  // railIndex is a copy here, so the reset to 0 that Get_Available_Drops makes is lost. Tests that
  // check the reset pass a variable of their own.
  QString drops(int mode, int railIndex = 0, std::vector<StockStick>* sticks = nullptr) {
    return Get_Available_Drops(st, "P1", "WHITE", railIndex, mode, sticks);
  }
};
// StockRacks stays apart from ::testing::Test so that a loop can also build a fresh one for each
// case.
struct DropStock : ::testing::Test, StockRacks {};

TEST_F(DropStock, StockTextOfEachModeInRackAndRowOrder) {
  st.optimizer.MATERIAL_AXIS = 3;
  // The text is a count, then four fields per entry: usable length, quantity, value and kerf. Rows
  // of STOCK lose the trim, 144 - 0.5 = 143.5, and carry the value 99; drops and STOCK2 keep their
  // length and carry 1.
  EXPECT_EQ(drops(dropmode::AllRacks, 1),
            "6\\48.5\\2\\1\\.125\\60.\\1\\1\\.125\\143.5\\26\\99\\.125\\191.5\\25\\99\\.125\\"
            "119.5\\30\\99\\.125\\96.\\40\\1\\.125\\");
  EXPECT_EQ(st.optimizer.MATERIAL_AXIS, 1);
  EXPECT_EQ(rail(1).List1.items, (QStringList{"DROPS", "STOCK", "STOCK2"}));

  int railIndex = 1;
  EXPECT_EQ(Get_Available_Drops(st, "P1", "WHITE", railIndex, dropmode::StockRacks),
            "4\\143.5\\26\\99\\.125\\191.5\\25\\99\\.125\\119.5\\30\\99\\.125\\96.\\40\\1\\.125\\");
  EXPECT_EQ(railIndex, 0);
  EXPECT_EQ(st.optimizer.MATERIAL_AXIS, 1);

  // Stock racks by name, rows of more than 25 pieces, shortest first within each rack.
  st.optimizer.MATERIAL_AXIS = 3;
  // The 192 row has exactly 25 pieces and so is missing. This mode also leaves MATERIAL_AXIS
  // alone.
  EXPECT_EQ(drops(dropmode::StockLengths), "120,144,96,");
  EXPECT_EQ(st.optimizer.MATERIAL_AXIS, 3);

  // Without a match the entry modes still give a count of zero, while the list of lengths is
  // empty.
  EXPECT_EQ(Get_Available_Drops(st, "P9", "WHITE", railIndex, dropmode::AllRacks), "0\\");
  EXPECT_EQ(Get_Available_Drops(st, "P9", "WHITE", railIndex, dropmode::StockLengths), "");
}

TEST_F(DropStock, MachineKindUnitsAndSiteChangeTheEntries) {
  struct Case {
    const char* what;
    qint16 pusher = 0, dual = 0;
    bool metric = false, kxd = false, adjust = false;
    QString dropEntry, stockEntry;  // the first of each kind
    double dropStick, stockStick;   // the sticks the operator pulls for them
  };
  const std::vector<Case> cases{
      {"plain", 0, 0, false, false, false, "48.5\\2\\1\\.125", "143.5\\26\\99\\.125", 48.5, 144},
      // Drops lose the machine allowance and the trim, and their kerf takes the cut adjustments.
      {"pusher", 1, 0, false, false, true, "37.875\\2\\1\\.5", "133.375\\26\\99\\.125", 48.5, 144},
      {"two rails", 0, 1, false, false, false, "35.875\\2\\1\\.125", "131.375\\26\\99\\.125", 48.5,
       144},
      {"metric", 0, 0, true, false, false, "48.\\2\\1\\.125", "143.5\\26\\99\\.125", 1219.2,
       3657.6},
      {"mill length site", 0, 0, false, true, false, "48.5\\2\\1\\.125", "199.5\\26\\99\\.125",
       48.5, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StockRacks f;
    Parameters& p = f.st.shell.params;
    f.setMachine(c.pusher, c.dual);
    // Set for every case, but only the one with the *.kxd mask uses it: 200 - 0.5 = 199.5.
    p.MAT_STOCK_SIZE[0] = 200;
    if (c.kxd) p.MERGE_MASK = "*.kxd";
    if (c.adjust) {
      f.t.write("FIRST_Cut_Adjust.txt", "0.25\r\n");
      f.t.write("Last_Cut_Adjust.txt", "0.125\r\n");
    }
    if (c.metric) {
      p.METRIC = -1;
      p.UNIT_FACTOR = 25.4f;
      // 1219.2 / 25.4 = 48 inches, which is the usable length, while the stick keeps the rack's
      // millimetres.
      f.exec("UPDATE DROPS SET LENGTH = 1219.2 WHERE LENGTH = 48.5");
      f.exec("UPDATE STOCK SET LENGTH = LENGTH * 25.4");
    }
    std::vector<StockStick> sticks;
    const QStringList fields = f.drops(dropmode::AllRacks, 0, &sticks).split('\\');
    EXPECT_EQ(fields.mid(1, 4).join('\\'), c.dropEntry);
    // Field 0 is the count and two drops take fields 1 to 8, so the first stock entry starts at 9.
    EXPECT_EQ(fields.mid(9, 4).join('\\'), c.stockEntry);
    ASSERT_EQ(sticks.size(), 6u);
    EXPECT_DOUBLE_EQ(sticks[0].usable, Val(c.dropEntry.section('\\', 0, 0)));
    EXPECT_NEAR(sticks[0].length, c.dropStick, 1e-4);
    EXPECT_DOUBLE_EQ(sticks[2].usable, Val(c.stockEntry.section('\\', 0, 0)));
    EXPECT_NEAR(sticks[2].length, c.stockStick, 1e-4);
  }
}

TEST_F(DropStock, StockValueComesFromDropValueIni) {
  const std::vector<std::pair<QByteArray, QString>> cases{
      {{}, "99"},         {"0\r\n", "99"}, {"150\r\n", "99"},
      {"0.5\r\n", "0.5"}, {"99", "99"},    {"12.5\r\nignored\r\n", "12.5"}};
  // A null array means no file at all. Values of 0 and 150 fall back to 99, and only the first
  // line counts.
  for (const auto& [file, value] : cases) {
    SCOPED_TRACE(file.toStdString());
    StockRacks f;
    if (!file.isNull()) f.t.write("ini/DropValue.ini", file);
    // Field 11 is the value of the third entry, the first from STOCK.
    EXPECT_EQ(f.drops(dropmode::AllRacks).split('\\').value(11), value);
  }
}

// The pull report takes the stock racks by name on their own: their rows are no drops here.
TEST_F(DropStock, DropsForThePullReportLeaveOutTheStockRacksAndClearReservations) {
  exec("UPDATE DROPS SET Delta_Height = 2");
  exec("UPDATE STOCK SET Delta_Height = 2");
  exec("UPDATE STOCK2 SET Delta_Height = 2");
  int railIndex = 1;
  EXPECT_EQ(Get_Drops_For(st, "P1", "WHITE", railIndex), "2\\48.5\\2\\1\\.125\\60.\\1\\1\\.125\\");
  EXPECT_EQ(railIndex, 0);
  EXPECT_EQ(scalar("SELECT SUM(Delta_Height) FROM DROPS").toInt(), 0);
  EXPECT_EQ(scalar("SELECT SUM(Delta_Height) FROM STOCK2").toInt(), 0);
  // Three rows of 2 stay reserved, whereas STOCK2 is cleared although its row is not listed.
  EXPECT_EQ(scalar("SELECT SUM(Delta_Height) FROM STOCK").toInt(), 6);
  EXPECT_EQ(Get_Drops_For(st, "P9", "WHITE", railIndex), "");
}

TEST_F(DropStock, StockSizesAndStockRacks) {
  exec(
      "INSERT INTO STOCK (BIN_NUMBER, NAME, FINISH, QTY, LENGTH, Acceptable_Products) "
      "VALUES (3, 'P1', 'WHITE', 1, 143.25, 'STOCK')");
  // Sizes are full lengths without trim, and even a single piece counts. The 96 of STOCK2 is not
  // among them.
  EXPECT_EQ(GET_STOCK_SIZES(st, "P1", "WHITE", 1), "144.0\\192.0\\120.0\\143.25\\");
  EXPECT_EQ(st.optimizer.MATERIAL_AXIS, 1);
  makeRack("RACK9", {{1, 1}}, {"STOCK,", 1, 12, 288});
  makeRack("EMPTY", {});
  // RACK9 qualifies by its accepted products, not its name; a rack without rows is left out.
  EXPECT_EQ(GET_STOCK_BIN_TABLES(st), "RACK9,STOCK,STOCK2,");
}

TEST_F(RackFixture, StorageRacksTakeThePartAndSortByPreferenceAsNumbers) {
  makeRack("A", {{1, 1}}, {"ALL", 10});
  makeRack("B", {{1, 1}}, {"P1,", 2});
  makeRack("C", {{1, 1}}, {"XP1,", 1});
  makeRack("D", {{1, 1}}, {"P2,p1,", 1});
  makeRack("E", {{1, 1}}, {"ALL", 1});
  exec("UPDATE E SET Preference = NULL");
  makeRack("F", {{1, 1}}, {"STOCK,", 1});
  makeRack("G", {{1, 1}}, {"ALL", 2});
  makeRack("H", {});
  st.shell.params.CUR_PART_NAME[0] = "P1";
  st.shell.params.CUR_PART_NAME[1] = "";
  Sort_DropBins(st, 0);
  // E has no preference and comes first, and 10 sorts after 2. D matches in lower case, but XP1
  // does not count as P1.
  EXPECT_EQ(rail(0).List2.items, (QStringList{"E", "D", "B", "G", "A"}));
  EXPECT_EQ(rail(0).List2.selected(), "E");
  EXPECT_EQ(rail(0).DataDrop, "E");
  // A rail without a part is taken only by racks that take every part.
  EXPECT_EQ(rail(1).List2.items, (QStringList{"E", "G", "A"}));
}

TEST_F(RackFixture, MinimumDropIsTheSmallestOfTheStorageRacksAtMostTheMillLength) {
  makeRack("A", {{1, 1}}, {"ALL", 1, 30});
  makeRack("B", {{1, 1}}, {"ALL", 1, 24});
  makeRack("HIGH", {{1, 1}}, {"ALL", 1, 200});
  rail(0).List2.fill({"A", "GONE", "B"});
  // GONE has no table and is passed over.
  EXPECT_FLOAT_EQ(Get_MinDropSize(st, "ignored", 0), 24);
  rail(0).List2.fill({"HIGH"});
  EXPECT_FLOAT_EQ(Get_MinDropSize(st, "ignored", 0), 144);
  // Racks hold millimetres on a metric station; the optimizer gets inches.
  st.shell.params.UNIT_FACTOR = 25.4f;
  exec("UPDATE A SET Min_Size = 609.6");
  rail(0).List2.fill({"A"});
  EXPECT_FLOAT_EQ(Get_MinDropSize(st, "ignored", 0), 24);
}

TEST(StockLengthList, EntriesCompareWhole) {
  // Positions count from 1, and 0 means not found. 1440 must not be taken for 144.
  EXPECT_EQ(Stock_Length_Position("120,1440,144,", 144), 3);
  EXPECT_EQ(Stock_Length_Position("120,1440,144,", 1440), 2);
  EXPECT_EQ(Stock_Length_Position("120,1440,", 144), 0);
  EXPECT_EQ(Stock_Length_Position("", 144), 0);
}

}  // namespace
