#include <gtest/gtest.h>

#include "common/file_size_limit.h"
#include "common/test_station.h"
#include "services/codepage.h"

namespace {

TEST(Codepage, EveryByteRoundTrips) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  const QString text = fromCp1252(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(toCp1252(text), all);
  // The separators of remote order files and a few characters that differ from Latin-1.
  EXPECT_EQ(text[250], QChar(0x00FA));
  EXPECT_EQ(text[251], QChar(0x00FB));
  EXPECT_EQ(text[0x80], QChar(0x20AC));
  EXPECT_EQ(text[0x96], QChar(0x2013));
  EXPECT_EQ(text[0x81], QChar(0x0081));
  EXPECT_EQ(text[0x9D], QChar(0x009D));
}

TEST(Codepage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(toCp1252(QString::fromUtf8("a\u0394b\U0001F600c")), QByteArray("a?b?c"));
  EXPECT_EQ(toCp1252(QString(QChar(0x0080))), QByteArray("?"));  // C1 control, not the euro
}

TEST(Codepage, FilesAreReadAndWrittenByteExact) {
  TestStation t;
  QByteArray bytes(
      "12\xFA"
      "AB\xFB"
      "\x93q\x94\r\n\x81\xFF");
  t.write("orders.rem", bytes);
  const auto text = readTextFile(t.path("orders.rem"));
  ASSERT_TRUE(text.has_value());
  ASSERT_TRUE(writeTextFileAtomic(t.path("copy.rem"), *text));
  EXPECT_EQ(t.read("copy.rem"), bytes);
  EXPECT_FALSE(readTextFile(t.path("missing.txt")).has_value());
  EXPECT_FALSE(writeTextFileAtomic(t.path("no/such/folder/x.ini"), "x"));
}

// A file rewritten on a disk that fills up stays as it was: the write was refused only at the
// flush of the file's buffer, after which the empty or short copy still took its place.
TEST(Codepage, AFileRewrittenOnAFullDiskStaysAsItWas) {
  TestStation t;
  const QByteArray old = "OLD,1,\r\n";
  const QByteArray next = QByteArray("NEW,2,\r\n").repeated(20);
  for (const rlim_t room : {rlim_t(0), rlim_t(old.size())}) {
    SCOPED_TRACE(room);
    t.write("vro2.ini", old);
    EXPECT_EQ(Run_With_File_Limit(room, [&] { return writeFileAtomic(t.path("vro2.ini"), next); }),
              false);
    EXPECT_EQ(t.read("vro2.ini"), old);
  }
  EXPECT_TRUE(writeFileAtomic(t.path("vro2.ini"), next));
  EXPECT_EQ(t.read("vro2.ini"), next);
}

// A line appended on a disk that fills up part way through it is cut off again: the next line
// would run on from its half.
TEST(Codepage, AnAppendIsWholeOrNotAtAll) {
  TestStation t;
  const QByteArray first = "A,1,\r\n", next = "BB,22,\r\n";
  t.write("log.csv", first);
  struct Case {
    qint64 room;  // bytes the disk takes beyond the file
    bool appended;
  } cases[] = {{0, false}, {4, false}, {qint64(next.size()), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    t.write("log.csv", first);
    const rlim_t limit = rlim_t(first.size() + c.room);
    EXPECT_EQ(Run_With_File_Limit(limit, [&] { return appendFileWhole(t.path("log.csv"), next); }),
              c.appended);
    EXPECT_EQ(t.read("log.csv"), c.appended ? first + next : first);
  }
  // A missing file is made.
  EXPECT_TRUE(appendFileWhole(t.path("new.csv"), next));
  EXPECT_EQ(t.read("new.csv"), next);
}

// A file in the code page or in UTF-8, with or without the mark, gives the same text; bytes
// that are not all well-formed UTF-8 are the code page's, separators 250 and 251 included.
TEST(Codepage, AFileReadsInTheCodePageOrInUtf8AsItWasWritten) {
  const QString cote = QString::fromUtf8("C\u00F4t\u00E9 \u00BD\u00B0 \u00D8");
  const struct {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"C\xF4t\xE9 \xBD\xB0 \xD8", cote},
      {"C\xC3\xB4t\xC3\xA9 \xC2\xBD\xC2\xB0 \xC3\x98", cote},
      {"\xEF\xBB\xBF"
       "C\xC3\xB4t\xC3\xA9 \xC2\xBD\xC2\xB0 \xC3\x98",
       cote},
      {"A\xFA"
       "B\xFB"
       "C",
       QString::fromUtf8("A\u00FAB\u00FBC")},
      {"\xC3\xA9 and \xE9", QString::fromUtf8("\u00C3\u00A9 and \u00E9")},
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(fromCp1252OrUtf8(c.bytes), c.text) << c.bytes.toStdString();
}

}  // namespace
