#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <random>

#include "optimizer/drop_racks.h"
#include "optimizer/stock_upload.h"
#include "rack_fixture.h"

namespace {

const char* kFolderVariable = "CUTLINE_RACK_WRITER";
const char* kWorkVariable = "CUTLINE_RACK_WORK";
constexpr int kOldSlots = 40, kNewSlots = 20000, kBigRack = 5000;

// The child's side of the test below: writes to the racks of the folder it is given and is
// killed while it does. Only runs as that child.
TEST(RackWriter, WritesUntilKilled) {
  const QString folder = QString::fromLocal8Bit(qgetenv(kFolderVariable));
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of RackCrash";
  Station st(folder, std::make_unique<ManualClock>(), std::make_unique<ScriptedDialogs>());
  st.shell.params.MAT_STOCK_SIZE[0] = 144;
  std::fputs("writing\n", stdout);
  std::fflush(stdout);
  if (qgetenv(kWorkVariable) == "import") {
    Import_Stock_Inventory(st);
  } else {
    QList<NewSlot> rows;
    for (int i = 1; i <= kBigRack; ++i) rows.push_back({qint16(i), 1});
    QString name = "BIG";
    Create_Rack_With_Slots(st, name, rows, "ALL");
  }
}

struct RackCrash : RackFixture {
  // Starts the writer on this station's folder and kills it after `ms` milliseconds of
  // writing (or lets it finish).
  void runAndKill(const char* work, int ms) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFolderVariable, t.dir.path());
    env.insert(kWorkVariable, work);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=RackWriter.WritesUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(10000));
    while (!child.canReadLine() && child.state() == QProcess::Running) child.waitForReadyRead(100);
    QThread::msleep(ms);
    child.kill();
    child.waitForFinished(10000);
  }
};

TEST_F(RackCrash, AKilledWriterLeavesTheRacksWholeOrUnchanged) {
  std::mt19937 random(19);
  QByteArray file;
  for (int i = 1; i <= kNewSlots; ++i) file += QByteArray::number(i) + ",NEW,WHITE,144,1,\r\n";
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<SlotRow> old;
    for (int i = 1; i <= kOldSlots; ++i) old.push_back({i, 1, "OLD", "WHITE", 1, 96});
    exec("DROP TABLE IF EXISTS STOCK");
    makeRack("STOCK", old, {"STOCK"});
    t.write("UPLOAD.CSV", file);
    runAndKill("import", std::uniform_int_distribution<int>(0, 400)(random));
    const int total = scalar("SELECT COUNT(*) FROM STOCK").toInt();
    const int fresh = scalar("SELECT COUNT(*) FROM STOCK WHERE NAME = 'NEW'").toInt();
    EXPECT_TRUE((total == kOldSlots && fresh == 0) || (total == kNewSlots && fresh == kNewSlots))
        << total << " slots, " << fresh << " imported";

    exec("DROP TABLE IF EXISTS BIG");
    runAndKill("create", std::uniform_int_distribution<int>(0, 150)(random));
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    if (db.tableExists("BIG")) EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM BIG").toInt(), kBigRack);
  }
}

}  // namespace
