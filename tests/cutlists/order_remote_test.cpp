#include <gtest/gtest.h>

#include "cutlists/order_remote.h"
#include "order_rows.h"
#include "remote_bytes.h"

namespace {

using namespace remote_bytes;

OrderFormat wndFormat(const QString& machineNo = "3") {
  OrderFormat f;
  f.mask = "*.wnd";
  f.machineNo = machineNo;
  return f;
}

// Piece texts of 60 characters: description, second text, third text.
QByteArray pieceText(const QByteArray& description, const QByteArray& second = {},
                     const QByteArray& third = {}) {
  return pad(description, 25) + pad(second, 20) + pad(third, 15);
}

// Two records: pattern 1 cut twice with pieces A and B, pattern 2 cut once with C.
QByteArray twoPatterns(int machine = 3) {
  const QByteArray a =
      piece(294, "B,12", 'C', 4, pieceText("DESC #12345678-901", "SECOND", "THIRD"));
  const QByteArray b = piece(640, "BIN1", 'D', 123, pieceText("PLAIN"));
  const QByteArray c = piece(1600, " X  ", 'E', 1, pieceText("LAST"));
  return header("ORDER-7/A", "", "SASH FRAME.2", machine) +
         record(pattern(1, 2, 144 * 32), {a, b}) + record(pattern(2, 1, 144 * 32), {c});
}

}  // namespace

TEST(RemoteOrders, PatternFileWritesEachPatternAsOftenAsItIsCut) {
  const OrderParse got = MERGE_REMOTE(twoPatterns(), "orders/B1/order.wnd", wndFormat());
  auto piece = [](QString bin, float length, QString order, QString remarks, qint16 pattern,
                  float patternLength) {
    CUTLIST_RECORD r = row("SASH-FRAME-2", "SASH", 1, length, bin, order, 3, remarks);
    r.PATTERN = pattern;
    r.PATTERN_LENGTH = patternLength;
    return r;
  };
  // A and B run as a pair (the bar total, 3, as their pattern length); C alone carries
  // the number of records. 294/32 in. is shown to the thousandth.
  const auto a = [&](qint16 p) {
    return piece("B,12C  4", 9.188f, "#12345678.901", "DESC #12345678-901-THIRD^SECOND^144^", p, 3);
  };
  const auto b = [&](qint16 p) { return piece("BIN1", 20, "#", "PLAIN-^^144^", p, 3); };
  expectRows(got, {a(1), b(1), a(2), b(2), piece("X", 50, "#", "LAST-^^144^", 3, 2)});
  EXPECT_EQ(got.stockLength, 144.0f);
}

// A metric station's list holds millimetres; the rail's mill length stays in inches, and so
// does the stock length in the remarks that becomes the mill length when the list's own
// patterns are cut (both took the millimetres, and the run read a stick of 3657.6 in.).
TEST(RemoteOrders, OnAMetricStationTheMillLengthStaysInInches) {
  OrderFormat f = wndFormat();
  f.unitFactor = 25.4f;
  f.metric = true;
  const OrderParse got = MERGE_REMOTE(twoPatterns(), "orders/B1/order.wnd", f);
  ASSERT_FALSE(got.rows.empty());
  EXPECT_EQ(got.rows.back().LENGTH, 1270.0f);  // 50 in.
  EXPECT_EQ(got.rows.back().REMARKS, "LAST-^^144^");
  EXPECT_EQ(got.stockLength, 144.0f);
}

TEST(RemoteOrders, MachineNumberOfTheHeader) {
  struct Case {
    QString machineNo;
    bool merged;
  };
  for (const Case& c : {Case{"3", true}, Case{"0", true}, Case{"99", true}, Case{"2", false}}) {
    const OrderParse got = MERGE_REMOTE(twoPatterns(3), "order.wnd", wndFormat(c.machineNo));
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(got.otherMachine, !c.merged) << c.machineNo.toStdString();
    EXPECT_EQ(got.rows.empty(), !c.merged) << c.machineNo.toStdString();
  }
}

TEST(RemoteOrders, ShortOrInconsistentFilesNameTheRecord) {
  const QByteArray good = piece(640, "BIN1", 'D', 1, pieceText("P"));
  struct Case {
    const char* what;
    QByteArray bytes;
    int record;
    QString part;
  };
  const std::vector<Case> cases{
      {"pattern number 0", header("L", "", "P", 3) + record(pattern(0, 1, 4608), {good}), 1,
       "Remote File Error"},
      {"no header", "SHORT", 0, "HEADER"},
      {"pattern field cut short",
       header("L", "", "P", 3) + record(pattern(1, 1, 4608), {good}) + record("\x01\x01", {good}),
       2, "PATTERN FIELD"},
      {"piece cut short", header("L", "", "P", 3) + record(pattern(1, 1, 4608), {"\x01\x02  AB"}),
       1, "PIECE 1"},
      {"more bars than a list can number",
       header("L", "", "P", 3) + record(pattern(1, 32000, 4608), {good}) +
           record(pattern(2, 32000, 4608), {good}),
       2, "32767 BARS"},
      {"a repeat count that would give too many rows",
       header("L", "", "P", 3) + record(pattern(1, 30000, 4608), QList<QByteArray>(10, good)), 1,
       "ROWS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectError(MERGE_REMOTE(c.bytes, "order.wnd", wndFormat()), "RECORD", c.record, c.part);
  }
}

TEST(RemoteOrders, SiteVariantsOfPatternFiles) {
  // 45-character piece texts outside "*.wnd": description, order at 28-39.
  const QByteArray text45 = pad("DESC 1-2", 27) + pad("ORD 55", 12) + pad("", 6);
  const QByteArray file = header("L", "WHITE", "PART", 3) +
                          record(pattern(1, 1, 4608), {piece(320, "ABCD", 'R', 7, text45)});
  struct Case {
    const char* what;
    QString path;
    std::function<void(OrderFormat&)> set;
    QString order, remarks, bin;
    float length;
  };
  const std::vector<Case> cases{
      {"remote .dat: the order from its own columns", "in/REMOTE.dat",
       [](OrderFormat& f) { f.mask = "*.dat"; }, "ORD 55", "ORD 55^DESC 1-2^144^", "ABCD", 10},
      {"millimetres to a tenth, the stock length in inches", "in/remote1.txt",
       [](OrderFormat& f) {
         f.mask = "*.txt";
         f.unitFactor = 25.4f;
       },
       "#", "DESC 1-2-55^  ORD 55^144^", "ABCD", 254},
      {"build code 25: order rebuilt, bin with its slot", "remote.txt",
       [](OrderFormat& f) {
         f.mask = "*.txt";
         f.buildCode = 25;
       },
       "DESC 1.", "DESC 1-2-55^  ORD 55^144^", "ABCDR  7", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OrderFormat f = wndFormat();
    c.set(f);
    const OrderParse got = MERGE_REMOTE(file, c.path, f);
    ASSERT_TRUE(got.ok()) << got.error.toStdString();
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_EQ(got.rows[0].ORDER, c.order);
    EXPECT_EQ(got.rows[0].REMARKS, c.remarks);
    EXPECT_EQ(got.rows[0].BIN_INFO, c.bin);
    EXPECT_FLOAT_EQ(got.rows[0].LENGTH, c.length);
    EXPECT_EQ(got.rows[0].FINISH, "WHITE");
  }

  // NO_P.txt on "*.wnd": the bin is the last five of the field's first ten characters.
  OrderFormat f = wndFormat();
  f.noP = true;
  const QByteArray wnd = header("L", "", "PART", 3) +
                         record(pattern(1, 1, 4608), {piece(296, "AB,C", 'R', 55, pieceText("X"))});
  EXPECT_EQ(MERGE_REMOTE(wnd, "a.wnd", f).rows.at(0).BIN_INFO, QString("B,CR") + QChar(55));
}

TEST(RemoteOrders, Build4FileTakesItsDetailsFromTheParFile) {
  OrderFormat f = wndFormat();
  f.mask = "*.dat";
  f.buildCode = 4;
  // A (pattern 1, cut once) has an order with "." and so a detail slice of 143
  // characters; B (pattern 2, cut twice) holds a 250 in its text, which splits its field;
  // C (pattern 3, cut twice) is still open when the file ends.
  const QByteArray textA = pieceText("A", "W#12345678-901", "THIRD-A");
  QByteArray textB = pieceText("B", "SECOND-B", "THIRD-B");
  textB[55] = char(250);
  const QByteArray file = header("LIST-4", "BRONZ", "Frame", 3) +
                          record(pattern(1, 1, 4608), {piece(640, "BN  ", 'C', 12, textA)}) +
                          record(pattern(2, 2, 4608), {piece(320, "BN  ", 'C', 4, textB)}) +
                          record(pattern(3, 2, 4608), {piece(160, "BN  ", 'C', 5, pieceText("C"))});
  const QByteArray par = parSlice("DETAIL-A", 7, 1000, 2, 143) +
                         parSlice("DETAIL-B", 42, 0, 0, 139) + parSlice("DETAIL-C", 0, 5, 6, 139);
  const OrderParse got = MERGE_REMOTE(file, "order.dat", f, par);
  ASSERT_TRUE(got.ok()) << got.error.toStdString();
  ASSERT_EQ(got.rows.size(), 5u);

  const CUTLIST_RECORD& a = got.rows[0];
  EXPECT_EQ(a.NAME, "FRAME");
  EXPECT_EQ(a.FINISH, "BRONZ");
  EXPECT_EQ(a.LENGTH, 20.0f);
  EXPECT_EQ(a.PATTERN_LENGTH, 3.0f);
  EXPECT_EQ(a.BIN_INFO, "BN  C   1");  // the slot's leading blank costs it its last digit
  // The order with "." is rebuilt from the first detail and the order's own parts.
  EXPECT_EQ(a.ORDER.toStdString(), "DETAIL-A.901.");
  // The first detail follows the second text without a separator.
  const QString wantA = QStringList{"THIRD-A        ",
                                    "W#12345678-901      DETAIL-A   ",
                                    " ",
                                    " 7",
                                    pad("T15", 30),
                                    pad("T90", 15),
                                    " 1000",
                                    " 2",
                                    pad("T45", 15),
                                    pad("T60", 15),
                                    pad("T75", 15),
                                    QString(15, ' '),
                                    pad("T128", 10),
                                    pad("LIST-4", 25),
                                    ""}
                            .join('^');
  EXPECT_EQ(a.REMARKS.toStdString(), wantA.toStdString());

  // B and C are written as often as their patterns are cut; the slices follow in order.
  for (int i : {1, 2}) {
    EXPECT_TRUE(got.rows[i].REMARKS.startsWith(QString::fromLatin1(textB.right(15)) + "^SECOND-B"));
    EXPECT_TRUE(got.rows[i].REMARKS.contains("DETAIL-B   ^ ^ 4^"));  // 42 cut to two
  }
  for (int i : {3, 4}) EXPECT_TRUE(got.rows[i].REMARKS.contains("DETAIL-C   ^ ^ 0^"));
}

TEST(RemoteOrders, Build4ParFileErrors) {
  OrderFormat f = wndFormat();
  f.buildCode = 4;
  const QByteArray file = header("L", "", "P", 3) +
                          record(pattern(1, 1, 4608), {piece(640, "BN  ", 'C', 1, pieceText("A")),
                                                       piece(640, "BN  ", 'C', 1, pieceText("B"))});
  expectError(MERGE_REMOTE(file, "o.dat", f), "RECORD", 0, ".PAR");
  expectError(MERGE_REMOTE(file, "o.dat", f, parSlice("ONLY-ONE", 0, 0, 0, 139)), "RECORD", 1,
              "PIECE 2");
  QByteArray badNumber = parSlice("A", 0, 0, 0, 139);
  badNumber.replace(119, 4, "  AB");
  expectError(MERGE_REMOTE(file, "o.dat", f, badNumber + badNumber), "RECORD", 1, "PIECE 1");
}

TEST(RemoteOrders, LineFiles) {
  auto line = [](QStringList fields) { return fields.join(QChar(251)); };
  const QByteArray file =
      (line({"sash", "white", "2", "36.5", "BIN123X", "ORD1", "1", "A1234/6789^a^b^XYZ^rest"}) +
       "\r\n" + line({"jamb", "white", "1", "10", "B", "O", "2", "x"}) + "\r\n")
          .toLatin1();
  OrderFormat f;
  f.machineNo = "1";
  const OrderParse got = MERGE_REMOTE(file, "orders/list.txt", f);
  expectRows(got, {row("SASH", "WHITE", 2, 36.5f, "BIN123  X", "ORD1/^a-YZ^", 1,
                       "1234/6789^a^b^XYZ^rest  ")});
  EXPECT_EQ(got.stockLength, 0.0f);

  // Every machine's lines, up to the end-of-file mark after the last one.
  f.machineNo = "0";
  EXPECT_EQ(MERGE_REMOTE(file + "\x1a", "orders/list.txt", f).rows.size(), 2u);

  expectError(MERGE_REMOTE(line({"a", "w", "1", "ten", "b", "o", "1", "x"}).toLatin1(), "l.txt", f),
              "LINE", 1, "LENGTH");
}

TEST(RemoteOrders, ListNameFromTheHeader) {
  OrderFormat f = wndFormat();
  const QByteArray p = pattern(1, 1, 4608);
  EXPECT_EQ(remoteListName(header("ORD-7/A=B", "", "P", 3) + record(p, {}), f), "ORD_7_A_B");
  EXPECT_EQ(remoteListName(header("OPTIMIZE 1", "", "P", 3) +
                               record(p, {piece(10, "B   ", 'A', 1, pieceText("D", "JOB 12-A.1"))}),
                           f),
            "JOB_12_A_1");
  EXPECT_EQ(remoteListName(header("OPTIMIZE", "", "P", 3) +
                               record(p, {piece(10, "B   ", 'A', 1, pieceText("K=V 123", "X"))}),
                           f),
            "K=V_123");
  EXPECT_EQ(remoteListName(header("OPTIMIZE", "", "P", 3), f), "OPTIMIZE");
}

TEST(RemoteOrders, GetOrder) {
  EXPECT_EQ(Get_Order("W#12345678-901 x"), "#12345678.901");
  EXPECT_EQ(Get_Order("W#1234567 tail"), "#1234567 ");
  EXPECT_EQ(Get_Order("none"), "#");
  EXPECT_EQ(Get_Order(""), "");
}

// A 250 in a build-4 piece text splits its field; the rest, up to the blanks that pad the text,
// belongs to the piece when it is shorter than 6 characters, however many blanks follow it.
TEST(RemoteOrders, Build4PieceTextSplitNearItsEndStaysOnePiece) {
  OrderFormat f = wndFormat();
  f.buildCode = 4;
  QByteArray text = pieceText("A", "SECOND-A", "Jes");
  text[48] = char(250);  // "Jes" + 250 + "s", then the text's blanks
  text[49] = 's';
  const QByteArray file =
      header("L", "WHITE", "FRAME", 3) +
      record(pattern(1, 1, 4608), {piece(640, "BN  ", 'C', 1, text)}) +
      record(pattern(2, 1, 4608), {piece(320, "BN  ", 'C', 2, pieceText("B", "SECOND-B"))});
  const QByteArray par = parSlice("DETAIL-A", 0, 0, 0, 139) + parSlice("DETAIL-B", 0, 0, 0, 139);
  const OrderParse got = MERGE_REMOTE(file, "order.dat", f, par);
  ASSERT_TRUE(got.ok()) << got.error.toStdString();
  ASSERT_EQ(got.rows.size(), 2u);
  EXPECT_EQ(got.rows[0].LENGTH, 20.0f);
  EXPECT_TRUE(got.rows[0].REMARKS.contains("DETAIL-A")) << got.rows[0].REMARKS.toStdString();
  EXPECT_EQ(got.rows[1].LENGTH, 10.0f);
  EXPECT_TRUE(got.rows[1].REMARKS.contains("DETAIL-B")) << got.rows[1].REMARKS.toStdString();
}

// The two numbers at 120 and 124 of a ".PAR" slice are four characters each; one whose last
// character has the code of a blank (32, 282, ...) is read whole, and only a blank field is 0.
TEST(RemoteOrders, Build4DetailNumbersEndingInTheBlankCode) {
  OrderFormat f = wndFormat();
  f.buildCode = 4;
  const QByteArray file = header("L", "", "P", 3) +
                          record(pattern(1, 1, 4608), {piece(640, "BN  ", 'C', 1, pieceText("A"))});
  QByteArray blank = parSlice("D", 0, 0, 0, 139);
  blank.replace(123, 4, "    ");
  struct Case {
    const char* what;
    QByteArray slice;
    QString numbers;
  };
  for (const Case& c : {Case{"32 and 282", parSlice("D", 0, 32, 282, 139), "^ 32^ 282^"},
                        Case{"8032", parSlice("D", 0, 8032, 1, 139), "^ 8032^ 1^"},
                        Case{"a blank field", blank, "^ 0^ 0^"}}) {
    SCOPED_TRACE(c.what);
    const OrderParse got = MERGE_REMOTE(file, "o.dat", f, c.slice);
    ASSERT_TRUE(got.ok()) << got.error.toStdString();
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_TRUE(got.rows[0].REMARKS.contains(pad("T90", 15) + c.numbers))
        << got.rows[0].REMARKS.toStdString();
  }
}
