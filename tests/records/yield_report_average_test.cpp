#include "records/summary_tables.h"

#include "records_fixture.h"

namespace {

struct YieldReportAverage : RecordsFixture {
  // OPTIONS.MDB with a YIELD_REPORT table of (size, yield text, loads) rows; the outside
  // program that fills it may have made SIZE a text column.
  void table(const QList<std::tuple<QVariant, QString, int>>& rows,
             ColumnType sizeType = ColumnType::Double) {
    Database db;
    ASSERT_TRUE(db.create(t.path("OPTIONS.MDB")));
    ASSERT_TRUE(db.createTable("YIELD_REPORT", {{"SIZE", sizeType, 20, {}},
                                                {"YIELD", ColumnType::Text, 20, {}},
                                                {"loads", ColumnType::Integer, 0, {}}}));
    for (const auto& [size, yield, loads] : rows)
      ASSERT_TRUE(db.exec("INSERT INTO YIELD_REPORT VALUES (?, ?, ?)", {size, yield, loads}));
  }
};

}  // namespace

TEST_F(YieldReportAverage, EverySizeFromTheSmallestGetsItsLoadWeightedYield) {
  table({{146, "80%", 1}, {144, "90%", 2}, {144, "80%", 2}, {146.2, "70%", 3}});
  ASSERT_TRUE(YIELD_REPORT_AVERAGE(st));
  // 144: (0.9 * 2 + 0.8 * 2) / 4; 145 has no loads; 146: (0.8 + 0.7 * 3) / 4.
  EXPECT_EQ(t.read("YIELD_REPORT_AVG.DAT"), "144,0.85,4\r\n145,0,0\r\n146,0.725,4\r\n");
}

TEST_F(YieldReportAverage, AnUnreadableTableLeavesTheLastFileAsItWas) {
  struct Case {
    const char* what;
    QList<std::tuple<QVariant, QString, int>> rows;
    ColumnType sizeType = ColumnType::Double;
  };
  const Case cases[] = {
      {"no rows", {}},
      {"sizes more than 500 apart", {{100, "90%", 1}, {601, "90%", 1}}},
      // Sorted as text, 20 comes after 100: it lies below the base size.
      {"sizes kept as text", {{"100", "90%", 1}, {"20", "80%", 1}}, ColumnType::Text},
      {"a size that is no number", {{144, "90%", 1}, {"n/a", "80%", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.write("YIELD_REPORT_AVG.DAT", "old");
    table(c.rows, c.sizeType);
    EXPECT_FALSE(YIELD_REPORT_AVERAGE(st));
    EXPECT_EQ(t.read("YIELD_REPORT_AVG.DAT"), "old");
    QFile::remove(t.path("OPTIONS.MDB"));
  }
  // No table at all.
  Database db;
  ASSERT_TRUE(db.create(t.path("OPTIONS.MDB")));
  db.close();
  EXPECT_FALSE(YIELD_REPORT_AVERAGE(st));
  EXPECT_EQ(t.read("YIELD_REPORT_AVG.DAT"), "old");
}
