#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <random>

#include "manual/pattern_files.h"
#include "manual/pattern_fixture.h"

namespace {

const char* kFolderVariable = "CUTLINE_PATTERN_MERGER";
constexpr int kOldPatterns = 20, kNewPatterns = 20000;

// The child's side of the test below: merges a large PATTERN.CSV into the store of the folder
// it is given, again and again, and is killed while it does. Only runs as that child.
TEST(PatternMerger, MergesUntilKilled) {
  const QString folder = QString::fromLocal8Bit(qgetenv(kFolderVariable));
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of PatternMergeCrash";
  Station st(folder, std::make_unique<ManualClock>(), std::make_unique<ScriptedDialogs>());
  std::fputs("writing\n", stdout);
  std::fflush(stdout);
  for (;;) Merge_Pattern_Csv(st, folder + "/PATTERN.CSV", false);
}

// The editor's merge killed at any moment leaves the whole old store or the whole new one.
TEST(PatternMergeCrash, AKilledMergeLeavesTheStoreWholeOrUnchanged) {
  std::mt19937 random(5);
  QByteArray file;
  for (int i = 1; i <= kNewPatterns; ++i) file += "NEW" + QByteArray::number(i) + ",10,20 1/2\r\n";
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    TestStation t;
    Make_Pattern_Db(t);
    for (int i = 1; i <= kOldPatterns; ++i) Add_Pattern_Row(t, QString("OLD%1").arg(i), {10});
    t.write("PATTERN.CSV", file);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFolderVariable, t.dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=PatternMerger.MergesUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(10000));
    while (!child.canReadLine() && child.state() == QProcess::Running) child.waitForReadyRead(100);
    QThread::msleep(std::uniform_int_distribution<int>(0, 400)(random));
    child.kill();
    child.waitForFinished(10000);

    Database db;
    ASSERT_TRUE(db.open(t.path(kPatternDatabase)));
    const int total = db.scalar("SELECT COUNT(*) FROM PATTERN_LIST").toInt();
    const int old =
        db.scalar("SELECT COUNT(*) FROM PATTERN_LIST WHERE pattern_name LIKE 'OLD%'").toInt();
    EXPECT_TRUE((total == kOldPatterns && old == kOldPatterns) ||
                (total == kNewPatterns && old == 0))
        << total << " patterns, " << old << " old";
  }
}

}  // namespace
