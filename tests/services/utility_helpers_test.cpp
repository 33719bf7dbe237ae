#include <gtest/gtest.h>

#include "common/test_station.h"
#include "services/utility_helpers.h"

TEST(FileLines, LineEndIsJudgedByTheStartOfTheFile) {
  TestStation t;
  const struct {
    const char* name;
    QByteArray bytes;
    const char* eol;
    qint32 lines;
  } cases[] = {
      {"crlf.txt", "a\r\nb\nc\n", "\r\n", 2},  // later LF-only lines are not line ends
      {"cr.txt", "a\rb\rc", "\r", 3},          // last line without an end still counts
      {"lf.txt", "a\nb\n", "\n", 2},          {"none.txt", "abc", "", 1}, {"empty.txt", "", "", 0},
  };
  for (const auto& c : cases) {
    t.write(c.name, c.bytes);
    EXPECT_EQ(FileEOLChars(t.path(c.name)), c.eol) << c.name;
    EXPECT_EQ(FileLineCount(t.path(c.name)), c.lines) << c.name;
  }
  EXPECT_EQ(FileEOLChars(t.path("missing.txt")), "");
  EXPECT_EQ(FileLineCount(t.path("missing.txt")), 0);
}

TEST(FileLines, LineEndsAcrossPieceBoundariesCountOnce) {
  TestStation t;
  // 31477 is the size of one read: put a CR LF across each boundary.
  QByteArray bytes = "a\r\n";  // the line end is judged by the first line
  qint32 lines = 1;
  while (bytes.size() < 100000) {
    bytes += QByteArray(31476 - bytes.size() % 31477, 'x') + "\r\n";
    ++lines;
  }
  t.write("long.txt", bytes);
  EXPECT_EQ(FileLineCount(t.path("long.txt")), lines);
}

TEST(ValueHelpers, NullsGiveTheirDefaults) {
  const QVariant null(QMetaType::fromType<QString>());  // a database null
  ASSERT_TRUE(null.isNull());
  EXPECT_EQ(NullCheck(null), "");
  EXPECT_EQ(NullCheckSpecial(null), " ");
  EXPECT_EQ(NullCheckInt(null), 0);
  EXPECT_EQ(NullCheckSingle(null), 0.0f);

  EXPECT_EQ(NullCheck(QVariant("AB")), "AB");
  EXPECT_EQ(NullCheckInt(QVariant(2.5)), 2);  // halves to even
  EXPECT_EQ(NullCheckInt(QVariant("3.5")), 4);
  EXPECT_EQ(NullCheckInt(QVariant(40000)), 0);  // does not fit
  EXPECT_EQ(NullCheckInt(QVariant("abc")), 0);
  EXPECT_FLOAT_EQ(NullCheckSingle(QVariant("12.75")), 12.75f);
}

TEST(ValueHelpers, FractionizeWritesWholeAndFraction) {
  const struct {
    float number;
    const char* text;
  } cases[] = {{12.75f, "12 3/4"}, {0.5f, "0 1/2"},   {3, "3"},
               {2.25f, "2 1/4"},   {-1.5f, "-1 1/2"}, {0.1f, "0 1/10"}};
  for (const auto& c : cases) EXPECT_EQ(Fractionize(c.number), c.text) << c.number;
}

TEST(ValueHelpers, SerializeDateTimeIsNineCharacters) {
  EXPECT_EQ(SerializeDateTime(QDateTime(QDate(2026, 12, 13), QTime(14, 30, 52))), "121314305");
  EXPECT_EQ(SerializeDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7))), "030109050");
}

TEST(ValueHelpers, ReplaceCSByTextOrByCharacter) {
  const struct {
    const char *work, *old, *with;
    qint16 mode;
    const char* result;
    bool updated;
  } cases[] = {
      {"Abcabc", "ABC", "x", 2, "xx", true},
      {"Abcabc", "ABC", "x", 1, "Abcabc", false},
      {"Abcabc", "abc", "x", 0, "Abcx", true},  // 0 counts as 1
      {"a-b_c", "-_", " ", -1, "a b c", true},
      {"aXbx", "x", "x", -2, "axbx", true},
      {"aaa", "a", "aa", 1, "aaaaaa", true},  // search goes on after the inserted text
      {"abc", "", "x", 1, "abc", false},
      {"abc", "b", "x", 3, "abc", false},  // no such comparison
  };
  for (const auto& c : cases) {
    bool updated = !c.updated;
    EXPECT_EQ(ReplaceCS(c.work, c.old, c.with, c.mode, &updated), c.result) << c.work << c.mode;
    EXPECT_EQ(updated, c.updated) << c.work << c.mode;
  }
}

TEST(ValueHelpers, TwoSecondDelayWaitsOneToTwoSeconds) {
  TestStation t;
  t.clock->setNow(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 900)));  // over midnight
  TwoSecondDelay(t->clock(), true);
  EXPECT_GE(t.clock->elapsedMs(), 1000);
  EXPECT_LE(t.clock->elapsedMs(), 2000);
}

// The time of day jumps an hour back at the first turn of the wait (the operator fixes the PC's
// clock); the wait still ends within two seconds.
TEST(ValueHelpers, TwoSecondDelayIsNotStretchedByAClockSetBack) {
  class SetBackClock : public ManualClock {
   public:
    using ManualClock::ManualClock;
    void idle(qint64 ms) override {
      if (!setBack_) setNow(now().addSecs(-3600));
      setBack_ = true;
      ManualClock::idle(ms);
    }

   private:
    bool setBack_ = false;
  } clock(QDateTime(QDate(2026, 3, 29), QTime(2, 0, 0, 300)));
  TwoSecondDelay(clock, true);
  EXPECT_GE(clock.elapsedMs(), 1000);
  EXPECT_LE(clock.elapsedMs(), 2000);
}
