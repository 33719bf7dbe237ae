#include <gtest/gtest.h>

#include <QFile>

#include "common/recording_front_screen.h"
#include "common/test_station.h"
#include "common/unchangeable_file.h"
#include "optimizer/optimize_run.h"
#include "services/vromsg.h"

namespace {

const QByteArray kStock = " 2 \\ 1 \\100.\\ 9999 \\ 1 \\0\\ 2 \\ 2 \\ 60 \\ 2 \\ 40 \\";

// A stand-in for an external optimizer program: a script run directly (no shell between).
void installProgram(TestStation& t, const QByteArray& body) {
  t.write("lenfit16.exe", "#!/bin/sh\n" + body);
  QFile::setPermissions(t.path("lenfit16.exe"),
                        QFile::permissions(t.path("lenfit16.exe")) | QFileDevice::ExeOwner);
}

// A program that answers with the count line `count`, the pattern lines `patterns` (as printf
// reads them) and the end line.
QByteArray answer(const QByteArray& count, const QByteArray& patterns) {
  return "printf '" + count + "\\r\\n" + patterns + "\\r\\nEND OF RUN\\\\\\r\\n' > lenfit.cut\n";
}

}  // namespace

TEST(OptimizeRun, LibraryResultReplacesAStaleOne) {
  TestStation t;
  t.write("lenfit.stk", kStock);
  t.write("lenfit.cut", "1\r\n9\\100.\\1\\\r\nEND OF RUN\\\r\n");
  t->optimizer.OPT_PROGRESS = 99;
  EXPECT_EQ(OPTIMIZE_RUN(*t, 0, 0), -1);
  EXPECT_EQ(t.read("lenfit.cut"), "1\r\n2\\100.\\1\\2\\\r\nEND OF RUN\\\r\n");
  EXPECT_EQ(t.read("lenfit.yld"), "1\r\n");
  EXPECT_EQ(t->optimizer.OPT_PROGRESS, 1);  // a bar at 99 starts again at 1
}

TEST(OptimizeRun, OutOfStockFailsWithTheMessage) {
  TestStation t;
  t.write("lenfit.stk", " 2 \\ 1 \\100.\\ 1 \\ 1 \\0\\ 1 \\ 3 \\ 60 \\");
  RecordingFrontScreen front(*t);
  Show_Optimizer_Progress(*t, "OPTIMIZING - P1");
  t.dialogs->expect("OUT OF STOCK", msgbox::Ok);
  EXPECT_EQ(OPTIMIZE_RUN(*t, 30, 0), 0);
  EXPECT_FALSE(OPTMSG_Loaded(*t));  // the progress window closed before the message
  EXPECT_EQ(front.told.filter("progress ends"), QStringList{"progress ends"});
}

TEST(OptimizeRun, ExternalProgram) {
  struct Case {
    const char* name;
    QByteArray script;
    qint16 result;
    const char* message;  // expected failure message, or none
    QByteArray stock = kStock;
  };
  const Case cases[] = {
      {"complete result, read from its own folder",
       "test -f lenfit.stk || exit 1\nprintf '1\\r\\n2\\\\100\\\\1\\\\2\\\\\\r\\n' > lenfit.cut\n"
       "printf 'END OF RUN\\\\\\r\\n' >> lenfit.cut\n",
       -1, nullptr},
      {"out of stock", "printf 'OUT OF STOCK\\\\\\r\\n' > lenfit.cut\n", 0, "OUT OF STOCK"},
      {"killed half way", "printf '2\\r\\n1\\\\100\\\\1\\\\\\r\\n' > lenfit.cut\nkill -9 $$\n", 0,
       "STOPPED WITHOUT A RESULT"},
      {"never writes anything", "exit 3\n", 0, "WROTE NO RESULT"},
      {"too slow", "printf '2\\r\\n' > lenfit.cut\nexec sleep 30\n", 0, "DID NOT FINISH IN TIME"},
      // Complete answers that are no plan for the pieces of lenfit.stk (two of 60, two of 40).
      {"a piece lost", answer("1", "1\\\\100\\\\1\\\\2\\\\"), 0, "DOES NOT MATCH"},
      {"a piece not asked for", answer("1", "3\\\\100\\\\1\\\\2\\\\"), 0, "DOES NOT MATCH"},
      {"a piece number beyond the request",
       answer("2", "2\\\\100\\\\1\\\\2\\\\\\r\\n1\\\\100\\\\3\\\\"), 0, "DOES NOT MATCH"},
      {"a count line that leaves a pattern out",
       answer("1", "1\\\\100\\\\1\\\\\\r\\n1\\\\100\\\\1\\\\2\\\\\\r\\n1\\\\100\\\\2\\\\"), 0,
       "DOES NOT MATCH"},
      {"more on a stick than it holds", answer("1", "1\\\\100\\\\1\\\\1\\\\2\\\\2\\\\"), 0,
       "DOES NOT MATCH"},
      {"a stock length not offered", answer("1", "2\\\\144\\\\1\\\\2\\\\"), 0, "DOES NOT MATCH"},
      {"more sticks than offered", answer("1", "2\\\\100\\\\1\\\\2\\\\"), 0, "DOES NOT MATCH",
       " 2 \\ 1 \\100.\\ 1 \\ 1 \\0\\ 2 \\ 2 \\ 60 \\ 2 \\ 40 \\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStation t;
    // The test clock runs ahead of a busy machine (a poll waits 10 ms of real time for 100 ms
    // of its own): only the slow program's case may meet the time-out.
    const bool slow = QByteArray(c.message ? c.message : "").contains("IN TIME");
    t->settings.setValue("optimizer/timeout_seconds", slow ? 2 : 120);
    t.write("lenfit.stk", c.stock);
    t.write("lenfit.cut", "1\r\n1\\100\\1\\\r\nEND OF RUN\\\r\n");  // stale
    installProgram(t, c.script);
    if (c.message) t.dialogs->expect(c.message, msgbox::Ok);
    EXPECT_EQ(OPTIMIZE_RUN(*t, 0, 0), c.result);
    EXPECT_TRUE(t.dialogs->allAnswered());
  }
}

// A program may write its yields after its patterns: the run waits for them, since the
// optimization record and the reports read them next, and the program is never stopped half
// way through them. One that never ends stops at the time-out, and its complete patterns
// are still the plan.
TEST(OptimizeRun, YieldsWrittenAfterThePatternsAreWaitedFor) {
  const QByteArray yields = "printf '1\\r\\n' > lenfit.yld\n";
  struct Case {
    const char* name;
    QByteArray before, after;  // what the program does before and after its patterns
    int timeoutSeconds;
    QByteArray yields;
  };
  const Case cases[] = {
      {"yields later, then it ends", "", "sleep 1\n" + yields, 120, "1\r\n"},
      {"yields first, then it lingers", yields, "exec sleep 30\n", 120, "1\r\n"},
      {"yields never come", "", "exec sleep 30\n", 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStation t;
    t->settings.setValue("optimizer/timeout_seconds", c.timeoutSeconds);
    t.write("lenfit.stk", kStock);
    installProgram(t, c.before + answer("1", "2\\\\100\\\\1\\\\2\\\\") + c.after);
    EXPECT_EQ(OPTIMIZE_RUN(*t, 0, 0), -1);
    EXPECT_TRUE(t.dialogs->allAnswered());
    EXPECT_EQ(t.read("lenfit.yld"), c.yields);
    EXPECT_EQ(t.read("lenfit.cut"), "1\r\n2\\100\\1\\2\\\r\nEND OF RUN\\\r\n");
  }
}

// A program that cannot be started (not executable here) is told as a failed program start
// is, and no plan is made.
TEST(OptimizeRun, AProgramThatCannotBeStartedIsToldWithItsPath) {
  TestStation t;
  t.write("lenfit.stk", kStock);
  t.write("lenfit16.exe", "MZ");
  Show_Optimizer_Progress(*t, "OPTIMIZING - P1");
  t.dialogs->expect("Invalid program file.", msgbox::Ok);
  EXPECT_EQ(OPTIMIZE_RUN(*t, 0, 0), 0);
  ASSERT_TRUE(t.dialogs->allAnswered());
  EXPECT_EQ(t.dialogs->seen().back().title, "Error running " + t.path("lenfit16.exe"));
  EXPECT_FALSE(OPTMSG_Loaded(*t));
}

// A time-out of weeks, or one the file does not give as a number (the default then), still
// gives a program of a second its time.
TEST(OptimizeRun, ALongOrUnreadableTimeOutWaitsForTheProgram) {
  for (const QVariant timeout : {QVariant(3000000), QVariant("2 min"), QVariant("")}) {
    TestStation t;
    t->settings.setValue("optimizer/timeout_seconds", timeout);
    t.write("lenfit.stk", kStock);
    installProgram(t, "sleep 1\n" + answer("1", "2\\\\100\\\\1\\\\2\\\\"));
    EXPECT_EQ(OPTIMIZE_RUN(*t, 0, 0), -1) << timeout.toString().toStdString();
    EXPECT_TRUE(t.dialogs->allAnswered()) << timeout.toString().toStdString();
  }
}

TEST(OptimizeRun, MatchesStockLengths) {
  struct Case {
    const char* name;
    QByteArray stock, pattern, expected;
  };
  const Case cases[] = {
      {"as offered", "144.", "1\\144\\1\\", "1\\144\\1\\"},
      {"offered with blanks and without digits after the point", " 143.99 ", "1\\144.\\1\\",
       "1\\143.99\\1\\"},
      {"a zero length written as the point alone", ".\\ 9 \\ 1 \\.\\ 144.", "1\\144.\\1\\",
       "1\\144.\\1\\"},
      {"near an entry", "143.99", "1\\144\\1\\", "1\\143.99\\1\\"},
      {"exactly 1/64 away keeps its own", "144", "1\\144.015625\\1\\", "1\\144.015625\\1\\"},
      {"whole texts compared", "144\\ 9 \\ 1 \\0\\43.99", "1\\44\\1\\", "1\\43.99\\1\\"},
      {"a piece number of the same digits stays", "43.99", "1\\44\\44\\", "1\\43.99\\44\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStation t;
    const int entries = c.stock.count("\\ 9 \\") + 1;
    t.write("lenfit.stk", " 2 \\ " + QByteArray::number(entries) + " \\" + c.stock +
                              "\\ 9 \\ 1 \\0\\ 1 \\ 1 \\ 10 \\");
    t.write("lenfit.cut", "1\r\n" + c.pattern + "\r\nEND OF RUN\\\r\nextra\r\n");
    MATCH_OPT_STOCK(*t);
    EXPECT_EQ(t.read("lenfit.cut"), "1\r\n" + c.expected + "\r\nEND OF RUN\\\r\n");
  }
}

TEST(OptimizeRun, PreSortOrdersPatterns) {
  const QByteArray cut =
      "4\r\n1\\100\\1\\\r\n3\\50\\1\\\r\n1\\120\\2\\\r\n3\\80\\2\\\r\nEND OF RUN\\\r\n";
  TestStation t;
  t.write("lenfit.cut", cut);
  t->shell.options.DROPS_FIRST = 0;
  PRE_SORT_LENFIT(*t);
  EXPECT_EQ(t.read("lenfit.cut"),
            "4\r\n3\\80\\2\\\r\n3\\50\\1\\\r\n1\\120\\2\\\r\n1\\100\\1\\\r\nEND OF RUN\\\r\n");
  t->shell.options.DROPS_FIRST = -1;
  PRE_SORT_LENFIT(*t);
  EXPECT_EQ(t.read("lenfit.cut"),
            "4\r\n1\\100\\1\\\r\n1\\120\\2\\\r\n3\\50\\1\\\r\n3\\80\\2\\\r\nEND OF RUN\\\r\n");

  // Without lenfit.cut the collected cannibalize result is sorted in its place.
  TestStation c;
  c.write("canopt.cut", "2\r\n1\\50\\1\\\r\n2\\60\\1\\\r\nEND OF RUN\\\r\n");
  c->shell.options.DROPS_FIRST = 0;
  PRE_SORT_LENFIT(*c);
  EXPECT_EQ(c.read("lenfit.cut"), "2\r\n2\\60\\1\\\r\n1\\50\\1\\\r\nEND OF RUN\\\r\n");
}

TEST(OptimizeRun, RenumbersInStockOrder) {
  TestStation t;
  t.write("lenfit.stk",
          " 1 \\ 3 \\50\\ 1 \\ 1 \\0\\60\\ 1 \\ 1 \\0\\50\\ 1 \\ 1 \\0\\ 1 \\ 3 \\ 40 \\");
  t.write("lenfit.cut", "3\r\n1\\60\\1\\\r\n1\\50\\1\\\r\n1\\50.0\\1\\\r\nEND OF RUN\\\r\n");
  RENUMBER_OPT_STOCK(*t);
  EXPECT_EQ(t.read("lenfit.cut"),
            "3\r\n1\\50\\1\\\r\n1\\60\\1\\\r\n1\\50.0\\1\\\r\nEND OF RUN\\\r\n");
  // Lengths as the "##.###" pattern writes them, read as values.
  t.write("lenfit.stk", " 1 \\ 2 \\ 50. \\ 1 \\ 1 \\.\\.5\\ 1 \\ 1 \\.\\ 1 \\ 2 \\ .25 \\");
  t.write("lenfit.cut", "2\r\n1\\0.5\\1\\\r\n1\\50\\1\\\r\nEND OF RUN\\\r\n");
  RENUMBER_OPT_STOCK(*t);
  EXPECT_EQ(t.read("lenfit.cut"), "2\r\n1\\50\\1\\\r\n1\\0.5\\1\\\r\nEND OF RUN\\\r\n");
  t.write("lenfit.cut", "0\r\nEND OF RUN\\\r\n");
  RENUMBER_OPT_STOCK(*t);
  EXPECT_EQ(t.read("lenfit.cut"), "0\r\nEND OF RUN\\\r\n");
}

// Counts in the exchange files that claim more than the files hold (found by fuzzing):
// the readers stay inside the files instead of running two thousand million times.
TEST(OptimizeRun, CountsThatLieStayInsideTheFiles) {
  TestStation t;
  t.write("lenfit.stk", " 2 \\ 2000000000 \\ 144 \\ 9 \\ 1 \\0\\ 1 \\ 1 \\ 10 \\");
  t.write("lenfit.cut", "1e66\r\n1\\143.99\\1\\\r\nEND OF RUN\\\r\n");
  MATCH_OPT_STOCK(*t);
  EXPECT_EQ(t.read("lenfit.cut"), "1e66\r\n1\\144.0\\1\\\r\nEND OF RUN\\\r\n");
  RENUMBER_OPT_STOCK(*t);
  EXPECT_EQ(t.read("lenfit.cut"), "1e66\r\n1\\144.0\\1\\\r\nEND OF RUN\\\r\n");
}

// A result of an earlier run that cannot be deleted (held open by another program) is never
// read as this run's: the optimizer program could not replace it, and it cuts these pieces.
TEST(OptimizeRun, AnEarlierResultThatCannotBeDeletedMakesNoPlan) {
  for (const char* file : {"lenfit.cut", "lenfit.yld"}) {
    for (const bool program : {false, true}) {
      SCOPED_TRACE(std::string(file) + (program ? " optimizer program" : " optimizer library"));
      TestStation t;
      t.write("lenfit.stk", kStock);
      t.write("lenfit.cut", "1\r\n2\\100\\1\\2\\\r\nEND OF RUN\\\r\n");
      t.write("lenfit.yld", "1\r\n");
      const UnchangeableFile old(t.path(file));
      if (!old.held()) GTEST_SKIP() << "files cannot be made unchangeable here";
      if (program)
        installProgram(t,
                       "printf '1\\r\\n' > lenfit.yld\n" + answer("1", "2\\\\100\\\\1\\\\2\\\\"));
      t.dialogs->expect(QString(file) + " COULD NOT BE DELETED", msgbox::Ok);
      EXPECT_EQ(OPTIMIZE_RUN(*t, 0, 0), 0);
      EXPECT_TRUE(t.dialogs->allAnswered());
    }
  }
}
