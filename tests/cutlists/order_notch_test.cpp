#include <gtest/gtest.h>

#include <QtEndian>
#include <cstring>

#include "cutlists/order_notch.h"
#include "order_rows.h"

namespace {

// A comma window line: field 1 a mark, 2 the windows, 5 and 6 the size, 10 the part,
// 11 the grid code, 12 and 13 the offsets, 17 the order text.
QString windowLine(const QString& windows, const QString& width, const QString& height,
                   const QString& part, const QString& code, const QString& order,
                   const QString& mark = "W") {
  QStringList f(17);
  f[0] = mark;
  f[1] = windows;
  f[4] = width;
  f[5] = height;
  f[9] = part;
  f[10] = code;
  f[16] = order;
  return f.join(',');
}

OrderFormat notchFormat() {
  OrderFormat f;
  f.field = {1, 1, 0, 0, 0, 0, 0, 0, 0};  // name and finish written
  f.cutback = 0.875f;
  f.binRows = 10;
  f.binSlots = 3;
  return f;
}

CUTLIST_RECORD bars(QString name, QString finish, qint16 qty, float length, QString bin,
                    QString order, QString notches) {
  return row(name, finish, qty, length, bin, order, 0, notches);
}

}  // namespace

TEST(NotchFiles, NotchListsOfAGrid) {
  struct Case {
    int crossing;
    double span, extra;
    QString want;
  };
  for (const Case& c :
       {Case{0, 30, 0, "\\\\"}, Case{1, 40, 0, "\\19.563\\"}, Case{2, 30, 0, "\\9.604\\9.917\\"},
        Case{3, 30, 1, "\\6.875\\7.688\\7.688\\"}})
    EXPECT_EQ(notchList(c.crossing, c.span, c.extra, 0.875).toStdString(), c.want.toStdString())
        << c.crossing;
  EXPECT_EQ(customNotchList({10, 20, 35}).toStdString(), "\\10.\\10.\\15.\\");
}

TEST(NotchFiles, CommaFileGivesHorizontalAndVerticalBars) {
  const QStringList lines{
      "# a comment line",
      "\"quoted line\"",
      windowLine("2", "30", "40", "muntin", "2XX1C", "ORD012345678901234"),
      windowLine("1", "30", "40", "", "", "ORD-EMPTY-CODE"),  // no grid: no rows, no bin
      windowLine("3", "30", "40", "m", "1X 3", "ORD007",
                 "*"),  // a marker: the next line is the window
      windowLine("3", "20", "24", "", "1X 3", "ORD007"),
      "<replaced",
      windowLine("1", "36", "48", "m", "CUSTOM", "ORD9"),
      "XXX:10,20,35",
      "YYY:12,",
  };
  NotchRun run;
  const OrderParse got = MERGE_NOTCH_CSV(lines, notchFormat(), run);
  expectRows(
      got, {bars("MUNTIN", "ORD012", 2, 29.125f, "1-A1-12", "ORD012345678901-", "\\9.604\\9.917\\"),
            bars("MUNTIN", "ORD012", 4, 39.125f, "1-A1-12", "ORD012345678901-", "\\19.563\\"),
            bars("XX", "ORD007", 6, 19.125f, "1-A2-7", "ORD007-", "\\\\"),
            bars("M", "ORD9", 1, 35.125f, "1-A3-9", "ORD9-", "\\10.\\10.\\15.\\"),
            bars("M", "ORD9", 3, 47.125f, "1-A3-9", "ORD9-", "\\12.\\")});
  EXPECT_EQ(run.number, 3);
}

TEST(NotchFiles, BinsRunOnAcrossFilesAndNamesFollowTheFieldSettings) {
  OrderFormat f = notchFormat();
  f.binRows = 2;
  f.binSlots = 2;
  f.field = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  NotchRun run;
  QStringList bins;
  for (int file = 0; file < 5; ++file) {
    const auto got = MERGE_NOTCH_CSV({windowLine("1", "30", "40", "p", "2XX0C", "ORD012")}, f, run);
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_EQ(got.rows[0].NAME, "PART");  // the table's default
    EXPECT_EQ(got.rows[0].FINISH, "NONE");
    bins << got.rows[0].BIN_INFO;
  }
  EXPECT_EQ(bins, QStringList({"1-A1-12", "1-A2-12", "1-B1-12", "1-B2-12", "2-A1-12"}));
}

TEST(NotchFiles, CommaFileErrorsNameTheLine) {
  NotchRun run;
  expectError(MERGE_NOTCH_CSV({windowLine("1", "30", "40", "p", "2XX1C", "O"),
                               windowLine("1", "30", "40", "p", "Q", "O")},
                              notchFormat(), run),
              "LINE", 2, "GRID CODE");
  expectError(MERGE_NOTCH_CSV({windowLine("1", "30", "40", "p", "CUSTOM", "O"), "XXX:1"},
                              notchFormat(), run),
              "LINE", 1, "CUSTOM");
  expectError(
      MERGE_NOTCH_CSV({windowLine("99999", "30", "40", "p", "3XX3C", "O")}, notchFormat(), run),
      "LINE", 1, "QUANTITY");
}

namespace {

// A GKV file: a header of `headerLength` bytes, then 520-byte records.
struct GkvFile {
  QByteArray bytes;
  explicit GkvFile(int headerLength = 700) : bytes(headerLength, '\0') {
    qToLittleEndian<qint32>(headerLength, bytes.data() + 674);
  }
  // A record in millimetres.
  GkvFile& add(const QByteArray& code, float width, float height, float cutback,
               const QByteArray& part = "SASH-1234", float extraHeight = 0, float extraWidth = 0) {
    QByteArray r(520, ' ');
    r.replace(83, code.size(), code);
    r.replace(104, part.size(), part);
    r.replace(216, 5, "WHITE");
    r.replace(464, 24, "ORDER-0001-2222-3333-444");
    auto put = [&](int at, float v) { qToLittleEndian<float>(v, r.data() + at); };
    put(40, width);
    put(44, height);
    put(116, extraHeight);
    put(120, extraWidth);
    put(296, cutback);
    bytes += r;
    return *this;
  }
};

}  // namespace

TEST(NotchFiles, GkvRecordsInMillimetres) {
  GkvFile file;
  file.add("2XX1C", 762, 1016, 22.225f)   // 30 by 40 in., cut back 7/8 in.
      .add(QByteArray(1, '\0'), 1, 1, 1)  // an empty record
      .add("CUSTOM", 762, 1016, 12.7f)
      .add("1X 3", 508, 609.6f, 12.7f, "RAIL");
  OrderFormat f = notchFormat();
  NotchRun run;
  const OrderParse got = MERGE_GKV(file.bytes, f, run);
  ASSERT_TRUE(got.ok()) << got.error.toStdString();
  ASSERT_EQ(got.rows.size(), 3u);
  const auto& h = got.rows[0];
  EXPECT_EQ(h.NAME, "SASH");
  EXPECT_EQ(h.FINISH, "WHITE");
  EXPECT_EQ(h.ORDER, "ORDER-0001-2222-3333");
  EXPECT_EQ(h.QTY, 1);
  EXPECT_NEAR(h.LENGTH, 29.125, 1e-4);
  EXPECT_EQ(h.REMARKS, "\\9.604\\9.917\\");
  EXPECT_EQ(h.BIN_INFO, "CRT 1 - A-1");  // slots set: bin labels
  EXPECT_EQ(got.rows[1].NAME, "SASH-0.625");
  EXPECT_EQ(got.rows[1].QTY, 2);
  // The custom window took a bin; the rail after it takes the next and the record's cut back.
  EXPECT_EQ(got.rows[2].NAME, "RAIL");
  EXPECT_NEAR(got.rows[2].LENGTH, 20 - 0.5, 1e-4);
  EXPECT_EQ(got.rows[2].BIN_INFO, "CRT 1 - A-2");
  EXPECT_EQ(run.number, 3);
  EXPECT_NEAR(run.cutback, 0.5, 1e-6);
  ASSERT_EQ(got.notices.size(), 1);
  EXPECT_TRUE(got.notices[0].startsWith("CUSTOM\nRECORD 3"));

  f.binSlots = 0;
  NotchRun again;
  EXPECT_EQ(MERGE_GKV(file.bytes, f, again).rows.at(0).BIN_INFO, "1-A1-");
}

// A metric station keeps its lists in millimetres: the bars and their notch distances of a
// GKV record come out as the inch grid times 25.4, not in inches.
TEST(NotchFiles, GkvRecordsOnAMetricStationKeepMillimetres) {
  GkvFile file;
  file.add("2XX1C", 762, 1016, 22.225f);  // 30 by 40 in., cut back 7/8 in.
  OrderFormat f = notchFormat();
  f.metric = true;
  f.unitFactor = 25.4f;
  NotchRun run;
  const OrderParse got = MERGE_GKV(file.bytes, f, run);
  ASSERT_TRUE(got.ok()) << got.error.toStdString();
  ASSERT_EQ(got.rows.size(), 2u);
  EXPECT_NEAR(got.rows[0].LENGTH, 29.125 * 25.4, 1e-3);
  EXPECT_EQ(got.rows[0].REMARKS, "\\243.946\\251.883\\");  // 9.604 and 9.917 in.
  EXPECT_NEAR(got.rows[1].LENGTH, 39.125 * 25.4, 1e-3);
  EXPECT_EQ(got.rows[1].REMARKS, "\\496.887\\");  // 19.5625 in.
  EXPECT_NEAR(run.cutback, 0.875, 1e-6) << "the cut back stays in inches";
}

TEST(NotchFiles, GkvFilesThatLieAboutTheirSize) {
  GkvFile good;
  good.add("2XX1C", 762, 1016, 22.225f);
  GkvFile lying = good;
  qToLittleEndian<qint32>(1 << 30, lying.bytes.data() + 674);
  GkvFile negative = good;
  qToLittleEndian<qint32>(-5, negative.bytes.data() + 674);
  GkvFile partial = good;
  partial.bytes += "TAIL";
  GkvFile padded = good;
  padded.bytes += QByteArray(10, '\0');
  GkvFile notANumber;
  notANumber.add("2XX1C", std::numeric_limits<float>::quiet_NaN(), 1016, 22.225f);
  struct Case {
    const char* what;
    QByteArray bytes;
    int record;
    QString part;
  };
  for (const Case& c : {Case{"shorter than its header", "GKV", 0, "TOO SHORT"},
                        Case{"header beyond the end", lying.bytes, 0, "HEADER LENGTH"},
                        Case{"negative header", negative.bytes, 0, "HEADER LENGTH"},
                        Case{"partial record", partial.bytes, 2, "4 OF 520"},
                        Case{"size not a number", notANumber.bytes, 1, "SIZE"}}) {
    SCOPED_TRACE(c.what);
    NotchRun run;
    expectError(MERGE_GKV(c.bytes, notchFormat(), run), "RECORD", c.record, c.part);
  }
  NotchRun run;
  EXPECT_EQ(MERGE_GKV(padded.bytes, notchFormat(), run).rows.size(), 2u);
}

// A crossing that falls off its bar would be punched into the next piece on the notcher (or,
// at the bar's start, passed over): the window names its line and nothing is imported.
TEST(NotchFiles, CrossingsOffTheBarAreRefused) {
  const auto custom = [](const QString& across) {
    return QStringList{windowLine("1", "30", "40", "p", "2XX1C", "O"),
                       windowLine("1", "36", "48", "p", "CUSTOM", "O"), across, "YYY:12,"};
  };
  const struct {
    const char* what;
    QStringList lines;
    int line;
  } refused[] = {
      {"a position beyond the bar of 35.125", custom("XXX:10,35.5"), 2},
      {"a position at the bar's start", custom("XXX:0,10"), 2},
      {"more bars than a 3 in. window has room for",
       {windowLine("1", "30", "40", "p", "2XX1C", "O"),
        windowLine("1", "3", "40", "p", "9XX1C", "O")},
       2},
  };
  for (const auto& c : refused) {
    NotchRun run;
    expectError(MERGE_NOTCH_CSV(c.lines, notchFormat(), run), "LINE", c.line, "FALLS OFF A BAR");
  }

  // Positions out of order still lie on the bar: the notcher goes back for the second.
  NotchRun run;
  const OrderParse got = MERGE_NOTCH_CSV(custom("XXX:20,10"), notchFormat(), run);
  ASSERT_TRUE(got.ok()) << got.error.toStdString();
  EXPECT_EQ(got.rows.back().REMARKS, "\\12.\\");
  EXPECT_EQ(got.rows.at(2).REMARKS, "\\20.\\-10.\\");

  GkvFile narrow;
  narrow.add("2XX1C", 762, 1016, 22.225f).add("9XX1C", 76.2f, 1016, 22.225f);
  NotchRun gkv;
  expectError(MERGE_GKV(narrow.bytes, notchFormat(), gkv), "RECORD", 2, "FALLS OFF A BAR");
}

// A comma file gives its windows in inches; a metric station keeps its lists in millimetres, so
// the bars and their notch distances, custom positions too, come out times 25.4, as a GKV
// file's do (they were written in inches, and every bar was cut at a 25th of its size).
TEST(NotchFiles, CommaFileOnAMetricStationKeepsMillimetres) {
  OrderFormat f = notchFormat();
  f.metric = true;
  f.unitFactor = 25.4f;
  NotchRun run;
  const OrderParse got = MERGE_NOTCH_CSV(
      {windowLine("1", "30", "40", "p", "2XX1C", "ORD012"),
       windowLine("1", "36", "48", "p", "CUSTOM", "ORD9"), "XXX:10,20,35", "YYY:12,"},
      f, run);
  ASSERT_TRUE(got.ok()) << got.error.toStdString();
  ASSERT_EQ(got.rows.size(), 4u);
  const struct {
    float length;
    QString notches;
  } want[] = {{29.125f * 25.4f, "\\243.946\\251.883\\"},  // 9.604 and 9.917 in.
              {39.125f * 25.4f, "\\496.887\\"},           // 19.5625 in.
              {35.125f * 25.4f, "\\254.\\254.\\381.\\"},  // 10, 10 and 15 in.
              {47.125f * 25.4f, "\\304.8\\"}};            // 12 in.
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_NEAR(got.rows[i].LENGTH, want[i].length, 1e-2) << i;
    EXPECT_EQ(got.rows[i].REMARKS.toStdString(), want[i].notches.toStdString()) << i;
  }
}
