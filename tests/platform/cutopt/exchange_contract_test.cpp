/*
 * Pins down the files through which the optimizer is called: lenfit.stk goes in, lenfit.cut and
 * lenfit.yld come out. OptimizerRun writes a stock file into a temporary folder, runs
 * C_LINEAR_OPTIMIZER there and keeps the return code and both results. Small orders are compared
 * byte for byte, while larger ones go through expectContract, which recomputes lengths, counts and
 * yields from the files alone. Further tests feed damaged or extreme values, and the last ones
 * cover the parser and the field helpers directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "common/test_station.h"
#include "platform/cutopt/cutopt.h"

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the checks.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates what was there, and the file is closed on return, so the bytes are on hand
// when the optimizer opens it.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The separator that closes a line leaves one blank entry, which is dropped: "2\144\1\" gives 2,
// 144 and 1. Blank entries further in are kept, so the positions of later fields do not shift.
QStringList fields(const QString& text) {
  QStringList f = QString(text).remove('\r').remove('\n').split('\\');
  if (!f.isEmpty() && f.last().trimmed().isEmpty()) f.removeLast();
  for (auto& s : f) s = s.trimmed();
  return f;
}

struct OptimizerRun {
  QTemporaryDir dir;
  int rc = -1;
  QByteArray cut, yld;
  // The default fraction of 0.9 is used for whole orders; the partial test passes 0.1, with which
  // a plan that leaves pieces uncut is accepted.
  explicit OptimizerRun(const QByteArray& stk, double fraction = 0.9) {
    writeAll(dir.filePath("lenfit.stk"), stk);
    rc = C_LINEAR_OPTIMIZER(dir.path(), 0, 24, fraction, 0, "", "", 0);
    cut = readAll(dir.filePath("lenfit.cut"));
    yld = readAll(dir.filePath("lenfit.yld"));
  }
};

// Everything the program relies on in a result, checked from the files alone.
void expectContract(const QByteArray& stk, const OptimizerRun& run, bool partial = false) {
  // The fields are the multiples, the number of stock entries S, four fields per entry (length,
  // quantity, worth, kerf), the number of pieces P and then a quantity and a length per piece.
  // With S = 1 the piece count is at index 6 and the first pair at 7 and 8. The worth is not
  // needed here and is skipped.
  const QStringList s = fields(QString::fromLatin1(stk));
  const int multiples = std::max(1, int(s[0].toDouble()));
  const int S = s[1].toInt();
  QStringList stockText;
  std::vector<double> stockLen, kerf;
  std::vector<long> stockQty;
  for (int k = 0; k < S; ++k) {
    // The length is also kept as text, because a pattern has to repeat it exactly as offered:
    // "100." does not match "100".
    stockText << s[2 + 4 * k];
    stockLen.push_back(s[2 + 4 * k].toDouble());
    stockQty.push_back(long(s[3 + 4 * k].toDouble()));
    kerf.push_back(s[5 + 4 * k].toDouble());
  }
  const int P = s[2 + 4 * S].toInt();
  std::vector<double> len;
  std::vector<long> qty;
  for (int j = 0; j < P; ++j) {
    qty.push_back(long(s[3 + 4 * S + 2 * j].toDouble()));
    len.push_back(s[4 + 4 * S + 2 * j].toDouble());
  }

  ASSERT_EQ(run.rc, 0);
  ASSERT_TRUE(run.cut.endsWith("END OF RUN\\\r\n")) << run.cut.toStdString();
  const QList<QByteArray> lines = run.cut.split('\n');
  const int n = lines[0].trimmed().toInt();
  ASSERT_EQ(lines.size(), n + 3);  // count, patterns, end line, nothing after its CR LF
  const QList<QByteArray> ylines = run.yld.split('\n');
  // One yield per pattern plus the empty part after the last line end; with no patterns the empty
  // file still splits into one part.
  ASSERT_EQ(ylines.size(), n + 1);
  std::vector<long> cut(P, 0), used(S, 0);
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(lines[i].endsWith("\\\r")) << lines[i].toStdString();
    const QStringList f = fields(QString::fromLatin1(lines[i]));
    const long times = f[0].toLong();
    EXPECT_GE(times, 1);
    EXPECT_LE(times, multiples);
    // The first entry with this text is taken, so the quantity check below needs stock entries
    // whose lengths are written differently.
    const int k = int(stockText.indexOf(f[1]));
    ASSERT_GE(k, 0) << "stock length not as offered: " << f[1].toStdString();
    used[k] += times;
    double length = 0;
    ASSERT_GT(f.size(), 2) << "pattern without pieces";
    for (int j = 2; j < f.size(); ++j) {
      const int piece = f[j].toInt();
      // Piece numbers count from 1. Both bounds are asserted before the number is used as an index
      // into len and cut.
      ASSERT_GE(piece, 1);
      ASSERT_LE(piece, P);
      cut[piece - 1] += times;
      // Kerf is added for every piece, the last one included, so a pattern fits only if there is
      // room for that cut too.
      length += len[piece - 1] + kerf[k];
    }
    EXPECT_LE(length, stockLen[k] + 1e-9) << lines[i].toStdString();
    // The yield counts the kerf as used length: pieces of 60 and 30 with kerf .125 on a 100 stick
    // give 90.25 / 100 = 0.9025.
    EXPECT_NEAR(ylines[i - 1].trimmed().toDouble(), length / stockLen[k], 1e-4);
  }
  for (int k = 0; k < S; ++k) EXPECT_LE(used[k], stockQty[k]) << "stock entry " << k + 1;
  for (int j = 0; j < P; ++j) {
    // A partial run may leave pieces uncut but must never cut more than were ordered.
    if (partial)
      EXPECT_LE(cut[j], qty[j]) << "piece " << j + 1;
    else
      EXPECT_EQ(cut[j], qty[j]) << "piece " << j + 1;
  }
}

}  // namespace

TEST(ExchangeFiles, WritesTheFilesByteForByte) {
  struct Case {
    const char* name;
    QByteArray stk, cut, yld;
  };
  // Some of the sums: two pieces of 49.75 with kerf .25 fill 100 exactly, so the yield is 1. Eight
  // pieces of 50 need four sticks, which multiples of 3 split into lines of 3 and 1. A piece of
  // 99.9 plus .125 is 100.025 and no longer fits 100.
  const Case cases[] = {
      {"one stick, stock length echoed as written",
       " 2 \\ 1 \\100.\\ 9999 \\ 1 \\.25\\ 1 \\ 2 \\ 49.75 \\",
       "1\r\n1\\100.\\1\\1\\\r\nEND OF RUN\\\r\n", "1\r\n"},
      {"multiples 1: identical sticks on lines of their own",
       " 1 \\ 1 \\100\\ 9999 \\ 1 \\0\\ 1 \\ 4 \\ 50 \\",
       "2\r\n1\\100\\1\\1\\\r\n1\\100\\1\\1\\\r\nEND OF RUN\\\r\n", "1\r\n1\r\n"},
      {"multiples cap the repeat count", " 3 \\ 1 \\100\\ 9999 \\ 1 \\0\\ 1 \\ 8 \\ 50 \\",
       "2\r\n3\\100\\1\\1\\\r\n1\\100\\1\\1\\\r\nEND OF RUN\\\r\n", "1\r\n1\r\n"},
      {"pieces longest first, yield with the kerf",
       " 5 \\ 1 \\100.\\ 9999 \\ 1 \\.125\\ 2 \\ 1 \\ 30 \\ 1 \\ 60 \\",
       "1\r\n1\\100.\\2\\1\\\r\nEND OF RUN\\\r\n", "0.9025\r\n"},
      {"kerf plus offset 0, written by its pattern as the point alone",
       " 2 \\ 1 \\100.\\ 9999 \\ 1 \\.\\ 1 \\ 2 \\ 50. \\",
       "1\r\n1\\100.\\1\\1\\\r\nEND OF RUN\\\r\n", "1\r\n"},
      {"a drop without usable length is passed over",
       " 2 \\ 2 \\.\\ 1 \\ 1 \\.\\100.\\ 9 \\ 1 \\-.\\ 1 \\ 1 \\ 50 \\",
       "1\r\n1\\100.\\1\\\r\nEND OF RUN\\\r\n", "0.5\r\n"},
      {"stock short", " 2 \\ 1 \\100\\ 1 \\ 1 \\0\\ 1 \\ 3 \\ 50 \\", "OUT OF STOCK\\\r\n", ""},
      {"piece longer than the stock", " 2 \\ 1 \\100\\ 9 \\ 1 \\.125\\ 1 \\ 1 \\ 99.9 \\",
       "OUT OF STOCK\\\r\n", ""},
      {"no stock entries", " 2 \\ 0 \\ 1 \\ 1 \\ 10 \\", "OUT OF STOCK\\\r\n", ""},
      {"nothing to cut", " 2 \\ 1 \\100\\ 9 \\ 1 \\0\\ 1 \\ 0 \\ 10 \\", "0\r\nEND OF RUN\\\r\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptimizerRun run(c.stk);
    // Running out of stock is an ordinary answer and still returns 0; only the text in lenfit.cut
    // tells it apart from a plan.
    EXPECT_EQ(run.rc, 0);
    EXPECT_EQ(run.cut, c.cut);
    EXPECT_EQ(run.yld, c.yld);
  }
}

TEST(ExchangeFiles, KeepsTheContractOnEveryFixture) {
  for (const char* name : {"window_mill.stk", "drops_and_mill.stk", "metric_pieces.stk"}) {
    SCOPED_TRACE(name);
    const QByteArray stk = readAll(fixturePath(QString("cutopt/") + name));
    ASSERT_FALSE(stk.isEmpty());
    OptimizerRun run(stk);
    expectContract(stk, run);
    // The same input must give the same bytes, or a repeated run could change a plan.
    OptimizerRun again(stk);
    EXPECT_EQ(again.cut, run.cut) << "not deterministic";
  }
}

TEST(ExchangeFiles, CutsCheapDropsBeforeMillStock) {
  // Two drops worth 1 hold the pieces; the mill stick worth 99 stays whole.
  const QByteArray stk =
      " 2 \\ 3 \\60.\\ 1 \\ 1 \\.125\\55.\\ 1 \\ 1 \\.125\\240.\\ 9999 \\ 99 \\.125\\ 2 \\ 1 \\ 50 "
      "\\ 1 \\ 45 \\";
  // With kerf the pieces take 50.125 and 45.125. Together they are too long for the 60 drop, but
  // each fits a drop of its own, so the 240 stick is not needed.
  OptimizerRun run(stk);
  expectContract(stk, run);
  EXPECT_FALSE(run.cut.contains("240.")) << run.cut.toStdString();
}

TEST(ExchangeFiles, PartialRunCutsWhatTheOfferedStockHolds) {
  // A cannibalize pass offers one drop: it is filled as well as it can be.
  const QByteArray stk = " 1 \\ 1 \\100.\\ 1 \\ 1 \\.125\\ 3 \\ 2 \\ 70 \\ 1 \\ 45 \\ 1 \\ 50 \\";
  // On the 100 drop the 70 piece alone uses 70.125, while 50 and 45 together use 95.25. The pair
  // wins and is listed longest first, as pieces 3 and 2.
  OptimizerRun run(stk, 0.1);
  expectContract(stk, run, true);
  EXPECT_EQ(run.cut, "1\r\n1\\100.\\3\\2\\\r\nEND OF RUN\\\r\n");
  // With a stock quantity of 0 there is nothing to fill, so even a partial run reports that it is
  // out of stock.
  OptimizerRun none(" 1 \\ 1 \\100.\\ 0 \\ 1 \\.125\\ 1 \\ 2 \\ 70 \\", 0.1);
  EXPECT_EQ(none.cut, "OUT OF STOCK\\\r\n");
}

// A length no stick can be (a damaged or mistyped order) is still a piece: the run ends out of
// stock rather than dropping it from a plan that claims to cut the order. A stick that long
// holds the pieces as any long stick does.
TEST(ExchangeFiles, LengthsBeyondAnyStickAreKeptInThePlan) {
  for (const QByteArray piece : {QByteArray("1e30"), QByteArray("9e15"), QByteArray("300")}) {
    SCOPED_TRACE(piece.toStdString());
    // The two pieces of 40 would fit, but the order must not be reported as cut while the long
    // piece is left over.
    OptimizerRun run(" 2 \\ 1 \\233.5\\ 9999 \\ 1 \\.25\\ 2 \\ 1 \\ " + piece + " \\ 2 \\ 40 \\");
    EXPECT_EQ(run.cut, "OUT OF STOCK\\\r\n");
  }
  const QByteArray stk = " 2 \\ 1 \\1e30\\ 9 \\ 1 \\.25\\ 1 \\ 2 \\ 40 \\";
  OptimizerRun run(stk);
  expectContract(stk, run);
}

// Quantities a damaged lenfit.stk may hold. More pieces than a plan can hold is no plan (1e15
// ran the optimizer out of memory and 4e29 was beyond any count); more sticks than any plan
// uses is plenty of stock, not none.
TEST(ExchangeFiles, QuantitiesBeyondAnyPlan) {
  for (const QByteArray qty : {QByteArray("1e15"), QByteArray("4e29"), QByteArray("10000001")}) {
    SCOPED_TRACE(qty.toStdString());
    OptimizerRun run(" 1 \\ 1 \\144.\\ 9999 \\ 99 \\.125\\ 1 \\ " + qty + " \\ 20.5 \\");
    // Unlike a plain lack of stock, a quantity beyond what a plan can hold also returns a failure
    // code.
    EXPECT_NE(run.rc, 0);
    EXPECT_EQ(run.cut, "OUT OF STOCK\\\r\n");
  }
  OptimizerRun plenty(" 1 \\ 1 \\144.\\ 4e29 \\ 99 \\.125\\ 1 \\ 10 \\ 20.5 \\");
  OptimizerRun usual(" 1 \\ 1 \\144.\\ 9999 \\ 99 \\.125\\ 1 \\ 10 \\ 20.5 \\");
  EXPECT_EQ(plenty.rc, 0);
  EXPECT_TRUE(usual.cut.endsWith("END OF RUN\\\r\n")) << usual.cut.toStdString();
  // Ten pieces need far fewer than 9999 sticks, so raising the stock quantity further must not
  // change the plan.
  EXPECT_EQ(plenty.cut, usual.cut);
}

// A multiples field beyond any count (a damaged file's 1e30) groups the sticks as any large
// multiple does; it was converted as garbage and wrote a line of -9223372036854775808 sticks.
TEST(ExchangeFiles, MultiplesBeyondAnyCount) {
  OptimizerRun huge(" 1e30 \\ 1 \\144.\\ 9999 \\ 99 \\.125\\ 1 \\ 12 \\ 20.5 \\");
  OptimizerRun five(" 5 \\ 1 \\144.\\ 9999 \\ 99 \\.125\\ 1 \\ 12 \\ 20.5 \\");
  EXPECT_EQ(huge.rc, 0);
  // A piece takes 20.5 + .125 = 20.625. Six make 123.75 and a seventh would reach 144.375, so
  // twelve pieces need two sticks of six, written as one line because 2 is within the multiples of
  // 5.
  EXPECT_EQ(five.cut, "1\r\n2\\144.\\1\\1\\1\\1\\1\\1\\\r\nEND OF RUN\\\r\n");
  EXPECT_EQ(huge.cut, five.cut);
}

TEST(ExchangeFiles, UnreadableStockFileReplacesAStaleResult) {
  // The inputs break in different ways: one ends after the stock quantity, one has a stock count
  // that is no number, and one has a piece of length 0.
  for (const QByteArray stk : {QByteArray(" 2 \\ 1 \\100\\ 9 \\"), QByteArray(" 2 \\ x \\"),
                               QByteArray(" 2 \\ 1 \\100\\ 9 \\ 1 \\0\\ 1 \\ 2 \\ 0 \\")}) {
    SCOPED_TRACE(stk.toStdString());
    QTemporaryDir dir;
    // This older plan has to be overwritten even though the stock file is rejected; otherwise the
    // caller could read it as the new result.
    writeAll(dir.filePath("lenfit.cut"), "1\r\n1\\100\\1\\\r\nEND OF RUN\\\r\n");
    writeAll(dir.filePath("lenfit.stk"), stk);
    EXPECT_NE(C_LINEAR_OPTIMIZER(dir.path(), 0, 24, 0.9, 0, "", "", 0), 0);
    EXPECT_EQ(readAll(dir.filePath("lenfit.cut")), "OUT OF STOCK\\\r\n");
  }
  // Here there is no stock file at all, and a failure code is expected as well.
  QTemporaryDir empty;
  EXPECT_NE(C_LINEAR_OPTIMIZER(empty.path(), 0, 24, 0.9, 0, "", "", 0), 0);
}

TEST(ExchangeFiles, ReadsLineEndsAndBlanksAroundFields) {
  // The order is spread over two lines with blanks around the fields. Neither may end up in a
  // value, yet the point in "144." has to stay in lengthText because results echo it.
  const auto f =
      cutopt::parseStockFile(" 2 \\ 1 \\ 144. \\ 9999 \\ 1 \\ .125 \\\r\n 1 \\ 3 \\ 20.5 \\\r\n");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->stock[0].lengthText, "144.");
  EXPECT_DOUBLE_EQ(f->stock[0].kerf, 0.125);
  EXPECT_DOUBLE_EQ(f->pieces[0].length, 20.5);
  EXPECT_DOUBLE_EQ(f->pieces[0].quantity, 3);

  // Lengths and kerfs as the "##.###" pattern writes them.
  for (const auto& [text, value] : std::vector<std::pair<QByteArray, double>>{
           {".", 0}, {" . ", 0}, {".5", 0.5}, {"-.5", -0.5}, {"144.", 144}, {" 12.5 ", 12.5}}) {
    // The same text is used for the stock length, the kerf and the piece length, so all three must
    // be read by the same rules, a lone point as 0 included.
    const auto g = cutopt::parseStockFile(" 2 \\ 1 \\" + text + "\\ 1 \\ 1 \\" + text +
                                          "\\ 1 \\ 1 \\" + text + "\\");
    ASSERT_TRUE(g) << text.toStdString();
    EXPECT_DOUBLE_EQ(g->stock[0].length, value) << text.toStdString();
    EXPECT_DOUBLE_EQ(g->stock[0].kerf, value) << text.toStdString();
    EXPECT_DOUBLE_EQ(g->pieces[0].length, value) << text.toStdString();
  }
}

TEST(FieldHelpers, ExtractInsertSubtract) {
  struct Case {
    QString text;
    int n;
    QString field;
  };
  // Fields count from 1. An empty field between two delimiters gives an empty text, but a number
  // past the end, or 0, gives "0". The closing delimiter does not open a sixth field, so asking
  // for it gives "0" too.
  for (const Case& c :
       {Case{"3\\143.75\\1\\1\\4\\", 2, "143.75"}, Case{"3\\143.75\\1\\1\\4\\", 5, "4"},
        Case{"3\\143.75\\1\\1\\4\\", 6, "0"}, Case{"a,,b", 2, ""}, Case{"a,b", 3, "0"},
        Case{"", 1, "0"}, Case{"a,b", 0, "0"}}) {
    const QString delim = c.text.contains(',') ? "," : "\\";
    EXPECT_EQ(C_EXTRACT(c.text, c.n, delim), c.field) << c.text.toStdString() << " " << c.n;
  }
  // A text is put in as given, blanks included.
  EXPECT_EQ(C_INSERT(" 7 ", " 2 \\ 1 \\100\\", 2, "\\"), " 2 \\ 7 \\100\\");
  // Field 4 of a text with two fields: an empty third field is added first, so the value lands in
  // its proper place. The number 5.0 is written as "5".
  EXPECT_EQ(C_INSERT(5.0, "a\\b", 4, "\\"), "a\\b\\\\5");
  EXPECT_EQ(C_INSERT(0.0, "1\\2\\", 1, "\\"), "0\\2\\");
  // Every occurrence is removed, not just the first; an empty pattern leaves the text as it was.
  EXPECT_EQ(C_STRING_SUBTRACT("1\\2\\\r\n3\\\r\n", "\r\n"), "1\\2\\3\\");
  EXPECT_EQ(C_STRING_SUBTRACT("abc", ""), "abc");
}
