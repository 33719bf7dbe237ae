#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <random>

#include "optimizer/material.h"
#include "optimizer/material_fixture.h"

namespace {

const char* kFolderVariable = "CUTLINE_MATERIAL_MERGER";
constexpr int kOldParts = 30, kNewParts = 20000;

// The child's side of the test below: merges a large file into the master of the folder it
// is given, emptying it first, and is killed while it does. Only runs as that child.
TEST(MaterialMerger, MergesUntilKilled) {
  const QString folder = QString::fromLocal8Bit(qgetenv(kFolderVariable));
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of MaterialCrash";
  Station st(folder, std::make_unique<ManualClock>(), std::make_unique<ScriptedDialogs>());
  std::fputs("writing\n", stdout);
  std::fflush(stdout);
  MERGE_MATERIAL(st, folder + "/parts.csv", msgbox::Yes);
}

// A merge killed at any moment leaves the whole old master or the whole new one.
TEST(MaterialCrash, AKilledMergeLeavesTheMasterWholeOrUnchanged) {
  std::mt19937 random(7);
  QByteArray file;
  for (int i = 1; i <= kNewParts; ++i) file += "NEW" + QByteArray::number(i) + ",,20,.125,.5,3\r\n";
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    TestStation t;
    makeMaterialDb(t);
    for (int i = 1; i <= kOldParts; ++i) addPart(t, QString("OLD%1").arg(i), {});
    t.write("parts.csv", file);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFolderVariable, t.dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=MaterialMerger.MergesUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(10000));
    while (!child.canReadLine() && child.state() == QProcess::Running) child.waitForReadyRead(100);
    QThread::msleep(std::uniform_int_distribution<int>(0, 400)(random));
    child.kill();
    child.waitForFinished(10000);

    Database db;
    ASSERT_TRUE(openStationDatabase(db, *t.station, "MATERIAL.MDB"));
    const int total = db.scalar("SELECT COUNT(*) FROM EXTRUSION").toInt();
    const int old = db.scalar("SELECT COUNT(*) FROM EXTRUSION WHERE PART_NAME LIKE 'OLD%'").toInt();
    EXPECT_TRUE((total == kOldParts && old == kOldParts) || (total == kNewParts && old == 0))
        << total << " parts, " << old << " old";
  }
}

}  // namespace
