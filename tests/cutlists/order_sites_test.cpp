/*
 * Feeds short order files in several layouts to their MERGE_ parsers and checks the rows or the
 * error that comes back. Sample lines are written inline, or built by column position for the
 * fixed-width layouts. Each result goes to expectRows or expectError, with siteRow filling in the
 * machine number. The tests share no state.
 */
#include <gtest/gtest.h>

#include "cutlists/order_sites.h"
#include "order_rows.h"

namespace {

// A line with texts placed at columns (from 1), blanks between.
QString columns(std::initializer_list<std::pair<int, QString>> placed) {
  QString line;
  for (const auto& [column, text] : placed) {
    // Padding never shortens a line already longer than this. Text for column 2 gets one blank
    // before it, and text placed at the line's end is appended.
    line = line.leftJustified(column - 1, ' ');
    line.replace(column - 1, text.size(), text);
  }
  return line;
}

CUTLIST_RECORD siteRow(QString name, QString finish, qint16 qty, float length, QString bin,
                       QString order, QString remarks, QString batch = "0") {
  return row(name, finish, qty, length, bin, order, 1, remarks, batch);
}

}  // namespace

TEST(SiteLayouts, CountedCsvGivesAPairPerUnit) {
  const QStringList lines{"ORDER,PART,X,UNITS,LENGTH",  // no unit count: not an order line
                          "A1,SASH,x,2,30.5,4,L,40.25,2,R,x,white,x,B7"};
  // The quantities in the file cover both units: 4 / 2 = 2 of L and 2 / 2 = 1 of R, and the pair
  // is then repeated for each unit.
  const auto a = siteRow("SASH", "WHITE", 2, 30.5f, "B7", "A1", "\\L\\");
  const auto b = siteRow("SASH", "WHITE", 1, 40.25f, "B7", "A1", "\\R\\");
  expectRows(MERGE_COUNTED_CSV(lines, {}), {a, b, a, b});
  expectError(MERGE_COUNTED_CSV({"A1,SASH,x,2,30.5,4,L,4O,2,R"}, {}), "LINE", 1, "LENGTH");
}

TEST(SiteLayouts, FixedColumns) {
  // The length field counts hundredths, so 03650 is 36.5. Name and bin lose their trailing blanks,
  // but the remarks keep theirs.
  const QString line = columns({{2, "ORD-000001"},
                                {13, "sash "},
                                {19, "wh"},
                                {22, "b12 "},
                                {27, "  4"},
                                {31, "left side "},
                                {42, "03650"}});
  expectRows(MERGE_COLUMNS({line, ""}, {}),
             {siteRow("SASH", "WH", 4, 36.5f, "B12", "ORD-000001", "LEFT SIDE ")});
  expectError(MERGE_COLUMNS({columns({{27, "  4"}, {42, "3x650"}})}, {}), "LINE", 1, "LENGTH");
}

TEST(SiteLayouts, PRecordsNameTheLinesAfterThem) {
  auto item = [](const QString& qty, const QString& thousandths) {
    return columns({{6, "ORDER-0001 REMARK"}, {27, qty}, {37, thousandths}, {44, "bin7"}});
  };
  const QStringList lines{columns({{1, "P"}, {12, "FRAME1"}, {18, "2"}}), item("  2", "036500"),
                          item("  1", "012000"), columns({{1, "P"}, {12, "SASH22"}, {18, "1"}}),
                          item("  3", "010250")};
  // The remarks are the 20 columns from column 6, blanks included, and the order is their first
  // ten characters. The last field of the P line picks the finish, and the batch counts P lines.
  const QString remarks = "ORDER-0001 REMARK   ";
  expectRows(MERGE_P_RECORDS(lines, {}),
             {siteRow("FRAME1", "WHITE", 2, 36.5f, "BIN7", "ORDER-0001", remarks, "1"),
              siteRow("FRAME1", "WHITE", 1, 12, "BIN7", "ORDER-0001", remarks, "1"),
              siteRow("SASH22", "ALMOND", 3, 10.25f, "BIN7", "ORDER-0001", remarks, "2")});
}

TEST(SiteLayouts, PrefixCsv) {
  // WH123SASH splits into finish WH, three characters that are dropped, and the name SASH; the
  // remarks keep it whole.
  expectRows(MERGE_PREFIX_CSV({"WH123SASH,O1,B2,36.5"}, {}),
             {siteRow("SASH", "WH", 1, 36.5f, "B2", "O1", "WH123SASH")});
  // One bad line refuses the whole file: the good first line yields no row either.
  expectError(MERGE_PREFIX_CSV({"WH123SASH,O1,B2,36.5", "WH1,O1,B2,3"}, {}), "LINE", 2,
              "SHORTER THAN 5");
}

TEST(SiteLayouts, TabLines) {
  // The name joins the part and the first two letters of the finish, the order joins A9 and the
  // last field, and the remarks join x, y and z.
  const QString good = "12\twhite\t36.51\t3\tA9\tx\ty\tz\tw\t17";
  expectRows(MERGE_TAB({"HEADER", "PART\tFINISH\tLENGTH", good}, {}),
             {siteRow("12WH", "WHITE", 3, 36.5f, "17", "A9-17", "xyz")});
  struct Case {
    const char* what;
    QString line;
  };
  for (const Case& c : {Case{"two fields", "12\twhite"},
                        Case{"a length but not ten fields", "12\twhite\t36.5\t3\tA9"}}) {
    SCOPED_TRACE(c.what);
    expectError(MERGE_TAB({good, c.line}, {}), "LINE", 2, "10");
  }
}

TEST(SiteLayouts, GlassReportGivesTheBarsOfEachUnit) {
  const QStringList lines{
      "Batch     B-77",                 // restarts the header
      "Unit 1",                         // header line 0
      "Order    ORD-1234567",           // 1: the order
      "Quantity  2",                    // two units
      "Glass     ~Bronze ext     3X2",  // 2 bars across, 1 down; the first finish
      "Spacer",                         //
      "Grid      ~White int",           // 5: the second finish
      " Qty  Length",                   //
      "----",                           //
      "    1 23 1/2",                   // the bars across
      "    1 35",                       // the bars down
      "Unit 2",                         // the next unit keeps its quantity of 2
      "Order    ORD-7",                 //
      "Glass     ~Grey                2X1",
      " Qty  Length",
      "----",
      "    3 20",
      "Unit 3",  // a unit cut off by the end of the report gives nothing
      " Qty",
  };
  OrderFormat f;
  // Quantities are bars times units, as in 3 x 2 = 6 for the grey glass. With 3X2 the first bar is
  // split in three, 23.5 / 3 = 7.833, and the second in two, 35 / 2 = 17.50; the last space is not
  // listed.
  expectRows(MERGE_GLASS_REPORT(lines, f),
             {row("1/4x5/8", "BRONZE", 2, 23.5f, "BIN  1", "ORD-1234567", 1, "\\7.833\\7.833\\"),
              row("1/4x5/8", "WHITE", 2, 35, "BIN  1", "ORD-1234567", 1, "\\17.50\\"),
              row("1/4x5/8", "GREY", 6, 20, "BIN  2", "ORD-7", 1, "\\10.00\\")});

  // Millimetres: lengths times the factor, spacings to a tenth.
  f.unitFactor = 25.4f;
  f.metric = true;
  // The first 11 lines end right after unit 1's bars, so a complete unit counts even with no next
  // unit to close it. 23.5 x 25.4 = 596.9, and a third of that rounds to 199.0.
  const auto metric = MERGE_GLASS_REPORT(lines.mid(0, 11), f);
  ASSERT_EQ(metric.rows.size(), 2u);
  EXPECT_EQ(metric.rows[0].LENGTH, 596.9f);
  EXPECT_EQ(metric.rows[0].REMARKS, "\\199.00\\199.00\\");

  expectError(MERGE_GLASS_REPORT({"Glass     no grid here at all", " Qty"}, {}), "LINE", 1, "3X2");
}
