/*
 * Checks how order lines, split at a delimiter or cut at fixed columns, become cut list rows, and
 * how bin labels count on from one to the next. A test fills an OrderFormat with the column map
 * and site settings, hands it with lines from memory or a fixture to a merge function, then
 * compares the rows whole or field by field. Table-driven tests build a fresh base format for each
 * case and let the case change it, so no setting leaks into the next. Where input is bad, they
 * expect a message, a line number counted from 1 and no rows, even from good lines before it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <map>

#include "common/test_station.h"
#include "cutlists/order_delimited.h"
#include "cutlists/order_fixed.h"
#include "cutlists/order_format.h"
#include "cutlists/order_sites.h"
#include "order_rows.h"
#include "services/codepage.h"

namespace {

// The open check does not stop the test: a missing fixture is reported by name and then read as
// empty, so failures on the rows follow it. Latin-1 turns each byte into the character of the same
// code, which keeps codes above 127 intact.
QStringList fixtureLines(const QString& name) {
  QFile file(fixturePath(QStringLiteral("orders/") + name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return splitLines(QString::fromLatin1(file.readAll()));
}

// Name 1, finish 2, length 3, quantity 4, order 5, machine 6, bin 7, remarks 8, batch 0.
OrderFormat delimited() {
  OrderFormat f;
  // The position in the array says which field it is (kFinish, kBin and kBatch index it), and the
  // value is its column in the line, counted from 1. A 0 means the file does not have that field.
  f.field = {1, 2, 3, 4, 5, 6, 7, 8, 0};
  f.delimiter = ",";
  // Lines in these tests need a 1 in column 6 to be read, unless the test changes the filter or
  // the column map.
  f.machineNo = "1";
  return f;
}

// The lambda keeps its own copy of the table, so it outlives the call. A part that is not listed
// gives no value, which is a different answer from a listed GROUP of 0.
std::function<std::optional<double>(const QString&)> groups(std::map<QString, double> table) {
  return [table](const QString& part) -> std::optional<double> {
    auto it = table.find(part);
    if (it == table.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace

TEST(DelimitedOrders, ReadsEveryColumnWithHeaderRemarkLineAndQuotedDelimiter) {
  OrderFormat f = delimited();
  // GROUP 0 counts as one; 3 / 2 rounds half to even.
  f.partGroup = groups({{"FRAME", 2}, {"JAMB", 0}, {"SILL", 2}});
  const QString suffix = "/*12/*7/*";
  expectRows(MERGE_DELIMITED(fixtureLines("basic.csv"), f),
             {row("SASH-15", "WHITE", 4, 36.5f, "B3", "A100", 1, "LEFT"),
              row("FRAME", "BRONZE;DARK", 1, 48.0f, "NONE", "A101", 1, "RIGHT"),
              row("JAMB", "WHITE", 1, 12.75f, "B4", " ", 1, suffix),
              row("SILL", "WHITE", 2, 20.0f, "NONE", "A104", 1, suffix)});
}

// A spreadsheet doubles the inch marks of a quoted field; one just before a comma of the text
// must not end the field and shift the length and quantity after it.
TEST(DelimitedOrders, InchMarksInsideQuotedFields) {
  // The doubled quote before the comma is a mark inside the text, so the field runs on to LEFT. In
  // the result the inch marks are gone and the comma with its blank has become ";", giving SASH
  // 24;LEFT.
  expectRows(MERGE_DELIMITED({"\"SASH 24\"\", LEFT\",white,36 1/2,4,A100,1,B3,\"36\"\" X 48\"\", "
                              "GRID\""},
                             delimited()),
             {row("SASH 24;LEFT", "WHITE", 4, 36.5f, "B3", "A100", 1, "36 X 48;GRID")});
}

TEST(DelimitedOrders, MachineFilter) {
  const QStringList lines{"SASH-1.5,white,36 1/2,4,A100,1,B3,LEFT"};
  OrderFormat f = delimited();
  f.machineNo = "2";
  EXPECT_TRUE(MERGE_DELIMITED(lines, f).rows.empty());
  // "0" takes the lines of every machine, so the line that machine 2 passed over comes back.
  f.machineNo = "0";
  EXPECT_EQ(MERGE_DELIMITED(lines, f).rows.size(), 1u);

  // A heading line of the order system has no machine number: it is for no machine, so a
  // station for one machine passes over it. A machine number with a slip in it still stops
  // the file, at its line.
  const QStringList headed{"PART,FINISH,LENGTH,QTY,ORDER,MACHINE,BIN,REMARKS", lines.first()};
  f.machineNo = "1";
  expectRows(MERGE_DELIMITED(headed, f),
             {row("SASH-15", "WHITE", 4, 36.5f, "B3", "A100", 1, "LEFT")});
  // The last character of 1O is a letter. The first line is good, yet its row is withheld too, so
  // a list is never merged in part.
  const auto slip = MERGE_DELIMITED({lines.first(), "A,w,10,1,O,1O,B,R"}, f);
  EXPECT_EQ(slip.errorLine, 2);
  EXPECT_TRUE(slip.error.contains("MACHINE NUMBER \"1O\"")) << slip.error.toStdString();
  EXPECT_TRUE(slip.rows.empty());
}

TEST(DelimitedOrders, SiteVariants) {
  struct Case {
    const char* what;
    QStringList lines;
    std::function<void(OrderFormat&)> set;
    std::vector<CUTLIST_RECORD> want;
  };
  // Some results need tracing. In the KPL case the text between the # marks becomes the name, and
  // the old name moves to the front of the remarks. In the KXD case the second line has an empty
  // field 10 and takes X1 from the first. In the SKIP_LINE case the line for A gives no row, only
  // B does. A line that ends early reads as bin NONE, order " " and empty remarks.
  const std::vector<Case> cases{
      {"delimiter 250 stands for its character",
       {QString("A|w|10|1|O|1|B|R").replace('|', QChar(250))},
       [](OrderFormat& f) { f.delimiter = mergeDelimiterText("250"); },
       {row("A", "W", 1, 10, "B", "O", 1, "R")}},
      {"labels assigned when slots are set",
       {"A,w,10,1,O,1,B,R", "B,w,10,1,O,1,B,R"},
       [](OrderFormat& f) {
         // One slot in one row makes a rack of a single bin, so the second line already opens rack
         // 2. The labels replace the B that the file gives as bin.
         f.binSlots = 1;
         f.binRows = 1;
       },
       {row("A", "W", 1, 10, "CRT 1 - A-1", "O", 1, "R"),
        row("B", "W", 1, 10, "CRT 2 - A-1", "O", 1, "R")}},
      {"batch field kept as text; missing fields read empty",
       {"A,w,10,1,O,1,B,R,0012", "B,w,10,1,,1"},
       [](OrderFormat& f) { f.field[kBatch] = 9; },
       {row("A", "W", 1, 10, "B", "O", 1, "R", "0012"), row("B", "W", 1, 10, "NONE", " ", 1, "")}},
      {"finish with a point written as a fraction; fields 0 not in the file",
       {"A,12.5,10,3"},
       [](OrderFormat& f) { f.field = {1, 2, 3, 4, 0, 0, 0, 0, 0}; },
       {[] {
         // 12.5 comes back as 12 1/2. With no machine column the filter for machine 1 lets the
         // line through, and the row gets machine 0.
         CUTLIST_RECORD r = row("A", "12 1/2", 3, 10, "NONE", " ", 0, " ");
         return r;
       }()}},
      {"KPL.txt: name from the remarks",
       {"a,w,10,1,O,1,B,x#KPL1#y"},
       [](OrderFormat& f) { f.kpl = true; },
       {row("KPL1", "W", 1, 10, "B", "O", 1, "A-x#KPL1#y")}},
      {"SKIP_LINE.txt: a line for this machine stands for the next",
       {"A,w,10,1,O,1,B,R", "B,w,20,1,O,1,B,R"},
       [](OrderFormat& f) { f.skipLine = true; },
       {row("B", "W", 1, 20, "B", "O", 1, "R")}},
      {"*.KXD: field 10 carries on",
       {"A,w,10,1,O,1,B,R,,X1", "B,w,10,1,O,1,B,R,,"},
       [](OrderFormat& f) { f.mask = "*.kxd"; },
       {row("A", "W", 1, 10, "B", "O", 1, QString("R%1X1%1").arg(QChar(251))),
        row("B", "W", 1, 10, "B", "O", 1, QString("R%1X1%1").arg(QChar(251)))}},
      {"build code 12: field 9 leads the remarks",
       {"A,w,10,1,O,1,B,R,F9"},
       [](OrderFormat& f) { f.buildCode = 12; },
       {row("A", "W", 1, 10, "B", "O", 1, "F9,R,")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OrderFormat f = delimited();
    c.set(f);
    expectRows(MERGE_DELIMITED(c.lines, f), c.want);
  }
}

TEST(DelimitedOrders, BuildCode16CarriesPatternAndSortOrder) {
  OrderFormat f = delimited();
  f.buildCode = 16;
  f.machineNo = "0";
  // Build code 16 reads other meanings from the same columns: the 3 in the finish column is the
  // pattern and the 144 in the order column its length. The machine is the 4 in field 11, not the
  // 1 in field 6.
  const auto got = MERGE_DELIMITED({"A,3,10,2,144,1,B,R,,,4"}, f);
  ASSERT_EQ(got.rows.size(), 1u);
  const auto& r = got.rows[0];
  EXPECT_EQ(r.PATTERN, 3);
  EXPECT_EQ(r.PATTERN_LENGTH, 144.0f);
  EXPECT_EQ(r.MACHINE, 4);
  EXPECT_EQ(r.Sort_Order, 3);
  EXPECT_EQ(r.BIN_INFO, "B ** 3");
}

TEST(DelimitedOrders, BuildCode10AssignBinGivesOneBinPerOrder) {
  OrderFormat f = delimited();
  // Without a bin column the labels must come from the slot and row counts.
  f.field[kBin] = 0;
  f.buildCode = 10;
  f.assignBin = true;
  f.binSlots = 3;
  f.binRows = 2;
  f.batchSizeLine = "60";
  const auto got = MERGE_DELIMITED(fixtureLines("assign_bin.csv"), f);
  expectRows(got, {row("A", "WHITE", 1, 10, "1 - A-1", "500.1", 1, ""),
                   row("B", "WHITE", 1, 20, "1 - A-1", "500.2", 1, ""),
                   row("B", "WHITE", 1, 20, "1 - A-2", "500.2", 1, "")});
  // The second piece of B goes on to 1 - A-2, but the update for the database has one entry per
  // order, with the first bin that order received.
  EXPECT_EQ(got.binLocations,
            (std::vector<BinLocationUpdate>{{"500.1", "1 - A-1"}, {"500.2", "1 - A-1"}}));
  EXPECT_TRUE(got.updateBinLocation);
}

TEST(DelimitedOrders, BuildCode10CopiesAndBatches) {
  OrderFormat f = delimited();
  f.field[kBin] = 0;
  f.buildCode = 10;
  f.machineType = 0;
  f.binSlots = 9;
  f.binRows = 9;
  f.batchSizeLine = "2";
  f.demo = true;
  // Three pieces of one line: one row each, every row its own bin, two per batch.
  const auto got = MERGE_DELIMITED({"A,w,10,3,7.1,1,,"}, f);
  // With a batch size of 2, rows one and two are batch 0 and row three starts batch 1.
  expectRows(got, {row("A", "W", 1, 10, "1 - A-1", "7.1", 1, "", "0"),
                   row("A", "W", 1, 10, "1 - A-2", "7.1", 1, "", "0"),
                   row("A", "W", 1, 10, "1 - A-3", "7.1", 1, "", "1")});
  EXPECT_TRUE(got.binLocations.empty());  // demonstration mode tells the database nothing

  // Machine type 1: the material GROUP divides the copies, and they share one bin.
  f.machineType = 1;
  f.partGroup = groups({{"A", 2}});
  // GROUP 2 turns the quantity of 4 into two rows, while XA has no GROUP and keeps its single one.
  // All three stay in batch 0 although the batch size is still 2.
  expectRows(MERGE_DELIMITED({"A,w,10,4,7.1,1,,", "XA,w,5,1,7.1,1,,"}, f),
             {row("A", "W", 1, 10, "1 - A-1", "7.1", 1, "", "0"),
              row("A", "W", 1, 10, "1 - A-1", "7.1", 1, "", "0"),
              row("XA", "W", 1, 5, "1 - A-1", "7.1", 1, "", "0")});

  // A quantity that lies (the order number's column taken for it) stops the file at the line
  // that would pass the rows one file may give, before they are made.
  f.partGroup = {};
  QStringList lied;
  // No GROUP divides the quantity here, so each line asks for 30000 rows. Six lines make 180000,
  // and the seventh would reach 210000, past the limit of 200000.
  for (int i = 0; i < 10; ++i) lied << "A,w,10,30000,7.1,1,,";
  const auto stopped = MERGE_DELIMITED(lied, f);
  EXPECT_EQ(stopped.errorLine, 7);
  EXPECT_TRUE(stopped.error.contains("MORE THAN 200000 ROWS")) << stopped.error.toStdString();
  EXPECT_TRUE(stopped.rows.empty());
}

TEST(DelimitedOrders, BuildCode10BinMarkedFileAdvancesOnEmptyLines) {
  OrderFormat f = delimited();
  f.buildCode = 10;
  f.binSlots = 2;
  f.binRows = 2;
  f.batchSizeLine = "60";
  // The "*" line gives no row of its own. The empty line between A and B is what moves the bin
  // from slot 1 to slot 2, so empty lines must reach the parser and not be filtered out
  // beforehand.
  const auto got = MERGE_DELIMITED({"*", "A,w,10,1,O,1,,", "", "B,w,10,1,O,1,,"}, f);
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got.rows.size(), 2u);
  EXPECT_EQ(got.rows[0].BIN_INFO, "1 - A-1");
  EXPECT_EQ(got.rows[1].BIN_INFO, "1 - A-2");
}

TEST(DelimitedOrders, BadNumberNamesTheLineAndGivesNoRows) {
  const auto got = MERGE_DELIMITED(fixtureLines("bad_quantity.csv"), delimited());
  EXPECT_FALSE(got.ok());
  EXPECT_EQ(got.errorLine, 2);
  EXPECT_TRUE(got.error.contains("4X")) << got.error.toStdString();
  EXPECT_TRUE(got.rows.empty());

  const auto length = MERGE_DELIMITED({"A,w,1O,1,O,1,B,R"}, delimited());
  EXPECT_EQ(length.errorLine, 1);
  EXPECT_TRUE(length.error.contains("LENGTH"));

  // A very long field that is no number is quoted by its start: the whole of it made a message
  // box wider than the screen, its OK button out of reach.
  const QString junk = QString(5000, u'X');
  OrderFormat fixed;
  // Name, length and quantity follow each other with widths 4, 5000 and 3, so the whole run of X
  // falls into the length column.
  fixed.field = {1, 0, 2, 3, 0, 0, 0, 0, 0};
  fixed.size = {4, 0, 5000, 3, 0, 0, 0, 0, 0};
  OrderFormat sites;
  for (const OrderParse& got :
       {MERGE_DELIMITED({"A,w," + junk + ",1,O,1,B,R"}, delimited()),
        MERGE_FIXED({"SASH" + junk + "  1"}, fixed),
        MERGE_TAB({"12\twhite\t36\t" + junk + "\tA9\tx\ty\tz\tw\t17"}, sites)}) {
    EXPECT_EQ(got.errorLine, 1);
    // The quote stops after 40 characters and ends in dots, for all three parsers alike.
    EXPECT_TRUE(got.error.contains(QString(40, u'X') + "...\" IS NOT A NUMBER."))
        << got.error.left(200).toStdString();
    EXPECT_LT(got.error.size(), 100);
  }
}

TEST(BinLabels, CountSlotsRowsAndRacks) {
  QString label = "0";
  QStringList got;
  // Each call gets the label the previous one returned, since the label itself carries the
  // position. Three slots in two rows make six bins, so the seventh call opens rack 2.
  for (int i = 0; i < 7; ++i) got << (label = GEt_Next_Bin(label, 3, 2, 0));
  EXPECT_EQ(got, QStringList({"CRT 1 - A-1", "CRT 1 - A-2", "CRT 1 - A-3", "CRT 1 - B-1",
                              "CRT 1 - B-2", "CRT 1 - B-3", "CRT 2 - A-1"}));
  label = "";
  got.clear();
  // With 10 as the last argument the labels lack the CRT prefix, as in the build code 10 tests
  // above.
  for (int i = 0; i < 4; ++i) got << (label = GEt_Next_Bin(label, 3, 2, 10));
  EXPECT_EQ(got, QStringList({"1 - A-1", "1 - A-2", "1 - A-3", "1 - B-1"}));

  // A rack of more rows than letters: every bin of the rack is given once.
  label = "0";
  QSet<QString> rack;
  // A set drops duplicates, so 30 entries after 30 calls prove that no label came twice.
  for (int i = 0; i < 30; ++i) rack << (label = GEt_Next_Bin(label, 1, 30, 0));
  EXPECT_EQ(rack.size(), 30);
  // Rows past Z go on through the character codes: row 30 is code 65 + 29 = 94, the character ^.
  // Only after it does the next rack begin.
  EXPECT_EQ(label, QString("CRT 1 - ") + QChar(u'A' + 29) + "-1");
  EXPECT_EQ(GEt_Next_Bin(label, 1, 30, 0), "CRT 2 - A-1");
}

// Name at 1 (8 wide), finish at 2 (6), length at 3 (7), quantity at 4 (3).
OrderFormat fixedFormat() {
  OrderFormat f;
  // Here the values give the order of the columns, and each one starts where the widths before it
  // end: name at 0, finish at 8, length at 14, quantity at 21.
  f.field = {1, 2, 3, 4, 0, 0, 0, 0, 0};
  f.size = {8, 6, 7, 3, 0, 0, 0, 0, 0};
  return f;
}

TEST(FixedOrders, ReadsColumnsByPosition) {
  // Fields that are not in the file read differently here than in delimited files: order and
  // remarks are "-" and the bin is empty.
  expectRows(MERGE_FIXED(fixtureLines("fixed.dat"), fixedFormat()),
             {row("SASH", "WHITE", 4, 36.5f, "", "-", 0, "-"),
              row("FRAME", "BEIGE", 2, 48.5f, "", "-", 0, "-"),
              row("JAMB", "CLAY", 10, 12.25f, "", "-", 0, "-")});
}

TEST(FixedOrders, OutMaskOrderLinesCarryOn) {
  OrderFormat f = fixedFormat();
  // Two more characters for the finish push the length to 16 and the quantity to 23.
  f.size[kFinish] = 8;
  f.mask = "*.out";
  expectRows(MERGE_FIXED(fixtureLines("orders.out"), f),
             {row("SASH", "WHITE", 4, 36.5f, "", "ORD-1", 0, "-"),
              row("FRAME", "WHITE", 2, 48, "", "ORD-1", 0, "-"),
              row("JAMB", "BEIGE", 1, 12.25f, "", "ORD-2", 0, "-")});
}

TEST(FixedOrders, Variants) {
  struct Case {
    const char* what;
    QStringList lines;
    std::function<void(OrderFormat&)> set;
    std::vector<CUTLIST_RECORD> want;
  };
  // Quotes must go before the columns are cut: SA"SH' with four blanks is ten characters, and only
  // without the two marks does the finish start at 8. For build code 13 the line starting with *
  // gives no row, and finish code F2 becomes CLAY.
  const std::vector<Case> cases{
      {"match.txt halves listed parts; labels when slots are set",
       {"SASH    WHITE 36.5     4", "JAMB    WHITE 10       3"},
       [](OrderFormat& f) {
         // The names match although the list is in small letters. SASH is listed, so 4 becomes 2;
         // JAMB is not and keeps its 3.
         f.matchLine = "sash,frame,";
         f.binSlots = 5;
         f.binRows = 1;
       },
       {row("SASH", "WHITE", 2, 36.5f, "CRT 1 - A-1", "-", 0, "-"),
        row("JAMB", "WHITE", 3, 10, "CRT 1 - A-2", "-", 0, "-")}},
      {"HOLWEND.TXT: batch lines, fields from column 3",
       {"IB7", "..SASH    WHITE 36.5    4"},
       [](OrderFormat& f) {
         // IB7 gives no row but sets batch B7 for the line after it. The two points before SASH
         // are skipped, and the quantity is still read although the line ends one character short
         // of its column.
         f.holwend = true;
         f.field[kBatch] = 0;
       },
       {row("SASH", "WHITE", 4, 36.5f, "", "-", 0, "-", "B7")}},
      {"quotes and apostrophes are dropped",
       {"SA\"SH'    WHITE 36.5     4"},
       [](OrderFormat&) {},
       {row("SASH", "WHITE", 4, 36.5f, "", "-", 0, "-")}},
      {"build code 13: finish codes and header lines",
       {"*HEADER", "SASH    F2    36.5     4"},
       [](OrderFormat& f) { f.buildCode = 13; },
       {row("SASH", "CLAY", 4, 36.5f, "", "-", 0, "-")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OrderFormat f = fixedFormat();
    c.set(f);
    expectRows(MERGE_FIXED(c.lines, f), c.want);
  }
}

TEST(FixedOrders, BuildCode12PairsFrameMembers) {
  OrderFormat f;
  f.buildCode = 12;
  // Name at 1 (8), quantity at 2 (3), length at 3 (7, in 32nds), remarks at 4 (10).
  f.field = {1, 0, 3, 2, 0, 0, 0, 4, 0};
  f.size = {8, 0, 7, 3, 0, 0, 0, 10, 0};
  f.firstGroup = [] { return std::optional<double>(2); };
  const QStringList lines{
      "F1        4 1152   JAMB",   // divided by GROUP
      "F2        1 640    HEAD",   // gets /SILL; the next line is its sill
      "F3        1 640    SILL",   // skipped
      "S1        1 320    STILE",  // waits for its partner
      "S2        1 320    STILE",  // joins it
  };
  const auto got = MERGE_FIXED(lines, f);
  ASSERT_TRUE(got.ok());
  // Five lines make three rows: the jamb, the head that takes in its sill, and the two stiles as
  // one.
  ASSERT_EQ(got.rows.size(), 3u);
  EXPECT_EQ(got.rows[0].QTY, 2);
  // 1152 / 32 = 36 inches; the quantity above it is 4 divided by the GROUP of 2.
  EXPECT_EQ(got.rows[0].LENGTH, 36.0f);
  EXPECT_EQ(got.rows[1].REMARKS, "HEAD/SILL");
  EXPECT_EQ(got.rows[2].NAME, "S1_S2");
  EXPECT_EQ(got.rows[2].REMARKS, "STILE/STILE");
}

TEST(FixedOrders, BadNumberNamesTheLine) {
  const auto got =
      MERGE_FIXED({"SASH    WHITE 36.5     4", "JAMB    WHITE 1O       3"}, fixedFormat());
  // The letter O in 1O stops the file at its second line, and the good SASH line gives no row
  // either.
  EXPECT_EQ(got.errorLine, 2);
  EXPECT_TRUE(got.error.contains("1O"));
  EXPECT_TRUE(got.rows.empty());
}
