#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "common/kill_child.h"
#include "common/test_station.h"
#include "machine/io_map.h"
#include "scripts/script_bench.h"
#include "scripts/script_file.h"
#include "services/station.h"

namespace {

const char* kSaveFolder = "CUTLINE_SCRIPT_SAVER";

// Two versions of one script, long enough that a save takes a while, and the map that
// goes with each: every input of board 1 carries the version's letter.
QStringList Version(char v) {
  QStringList lines;
  for (int i = 1; i <= 50; ++i)
    lines << QString("%1: WAIT SEC1: %2 BOARD 1 PART %3 NOR ERR CODE: VERSION %3 LINE %4")
                 .arg(i, 3, 10, QChar('0'))
                 .arg(i)
                 .arg(QChar(v))
                 .arg(i);
  return lines;
}

void SetCopy(Station& st, char v) {
  CuePlanHeader& copy = st.scripts.workbench.copy;
  copy.inputCount = copy.outputCount = 16;
  for (size_t k = 0; k < 16; ++k)
    for (size_t b = 0; b < 4; ++b) {
      copy.inputName[k][b] = QString("PART %1").arg(QChar(v));
      copy.outputName[k][b] = QString("OUT %1.%2").arg(b + 1).arg(k + 1);
    }
}

QString SawPath(Station& st) {
  return st.files.path("CUEPLAN") + "/saw.scr";
}

// The child's side of the test below: saves the two versions in turn until it is killed.
// Only runs as that child.
TEST(ScriptSaver, SavesUntilKilled) {
  const auto st = Test_Child_Station(kSaveFolder);
  if (!st) GTEST_SKIP() << "runs only as the child of ScriptSaveCrash";
  for (bool b = true;; b = !b) {
    SetCopy(*st, b ? 'B' : 'A');
    Save_Script(*st, SawPath(*st), Version(b ? 'B' : 'A'));
  }
}

// A script is read by the runners while the workbench saves it, and the save may be cut
// off at any moment: the script and the main file cp.scr are each one whole version.
TEST(ScriptSaveCrash, ASaveKilledOrReadAtAnyMomentLeavesWholeScripts) {
  QRandomGenerator random(17);
  const QStringList a = Version('A'), b = Version('B');
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    TestStation t;
    Station& st = *t;
    SetCopy(st, 'A');
    ASSERT_TRUE(Save_Script(st, SawPath(st), a));
    const QString saw = SawPath(st), main = st.files.path("CUEPLAN") + "/cp.scr";
    // One whole version: its command lines and the map in its header agree.
    const auto whole = [&](const QString& path) {
      const ScriptLines read = Read_Script_Lines(path);
      ASSERT_EQ(read.status, ScriptLines::Status::Ok) << path.toStdString();
      ASSERT_TRUE(read.lines == a || read.lines == b) << path.toStdString();
    };
    int reads = 0;
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        {"ScriptSaver.SavesUntilKilled", kSaveFolder, t.dir.path()}, random, 300000, [&] {
          whole(saw);
          ++reads;
        }));
    EXPECT_GT(reads, 0);
    whole(saw);
    whole(main);
    Load_IO_Map(st);
    const QString version = Read_Script_Lines(main).lines == a ? "A" : "B";
    for (size_t k = 0; k < 16; ++k)
      for (size_t bd = 0; bd < 4; ++bd)
        ASSERT_EQ(st.machine.IO_MAP.INPUT_NAME[k][bd], "PART " + version) << k << "," << bd;
    EXPECT_EQ(st.machine.IO_MAP.INPUT_COUNT, 16);
    EXPECT_EQ(st.machine.IO_MAP.OUTPUT_COUNT, 16);
  }
}

}  // namespace
