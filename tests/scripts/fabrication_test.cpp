#include <gtest/gtest.h>

#include "common/recording_front_screen.h"
#include "machine/moves.h"
#include "scripts/fabrication.h"
#include "scripts/script_rig.h"
#include "services/dialogs.h"

namespace {

struct Fabrication : ::testing::Test, ScriptRig {
  void SetUp() override { setUpRig(); }
  std::vector<std::pair<int, double>> plan(QString code, const QString& length, float pivot = 0) {
    const FabPlan p = Fabrication_Plan(st, code, length, pivot);
    EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    std::vector<std::pair<int, double>> out;
    for (const FabOperation& op : p.operations) out.push_back({op.tool, op.position});
    return out;
  }
  using Ops = std::vector<std::pair<int, double>>;
};

}  // namespace

TEST_F(Fabrication, RecordsBecomeSortedOperations) {
  Parameters& p = st.shell.params;
  p.FAB_TOOL_OFFSET[1] = 0.5f;
  p.FAB_TOOL_OFFSET[2] = 1.0f;
  EXPECT_EQ(plan("1\\E-2,1\\3,2\\50%", "20"), (Ops{{1, 3.5}, {2, 11}, {1, 18.5}}));
  EXPECT_EQ(plan("1\\3", "20", 0.25f), (Ops{{1, 3.75}}));
  // A row: 11 / 4 rounds to 3 holes; the one beyond the piece is skipped.
  EXPECT_EQ(plan("2\\@4", "11"), (Ops{{2, 5}, {2, 9}}));
  // Percentages with their own offsets; beyond the piece skipped.
  EXPECT_EQ(plan("1\\110%,1\\0%,1\\25%+1,1\\25%-1", "20"), (Ops{{1, 0.5}, {1, 4.5}, {1, 6.5}}));
  // Places at either end are worked; those before the piece or past its end (from either end)
  // would go into the pieces beside it and are skipped.
  EXPECT_EQ(plan("1\\0,1\\E0,1\\E+2,1\\E-25,1\\25,1\\-1", "20"), (Ops{{1, 0.5}, {1, 20.5}}));
  // Equal positions keep their order.
  EXPECT_EQ(plan("2\\4,1\\4.5", "20"), (Ops{{2, 5}, {1, 5}}));
}

TEST_F(Fabrication, RowBuildStartsThreeInchesInWithEndOperationsForToolFour) {
  st.shell.machineRecord.Mfg_Number = 10;
  st.shell.machineRecord.Machine_TYPE = 0;
  // Holes at 3 + 4k: 7, 11, then 15 lies beyond 12 - 0.25 and becomes the last at 11.75;
  // the first hole gets an extra operation at 3 before it.
  EXPECT_EQ(plan("4\\@4", "12"), (Ops{{4, 3}, {4, 7}, {4, 11}, {4, 11.75}}));
}

TEST_F(Fabrication, BadRecordsAndTheDelimiter) {
  for (const char* code : {"X\\3", "11\\3", "0\\3", "../x\\3"}) {
    QString text = code;
    EXPECT_FALSE(Fabrication_Plan(st, text, "20", 0).error.isEmpty()) << code;
  }
  QString text = "1\\3";
  EXPECT_FALSE(Fabrication_Plan(st, text, "twenty", 0).error.isEmpty());
  EXPECT_EQ(text, "1\\3,");
  Fabrication_Plan(st, text, "20", 0);
  EXPECT_EQ(text, "1\\3,") << "no second delimiter";

  QString shortCode = "1\\";
  EXPECT_EQ(Run_Fabrication(st, shortCode, "20", 0), 0);
  QString bad = "12\\3";
  t.dialogs->expect("TOOL", msgbox::Ok);
  EXPECT_EQ(Run_Fabrication(st, bad, "20", 0), 0);
}

TEST_F(Fabrication, RunMovesToEachOperationAndRunsItsTool) {
  Parameters& p = st.shell.params;
  p.MAT_SAW_KERF[0] = 0.125f;
  script("move0.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  script("FAB1.scr", {"TURN ON BOARD 1 CLAMP", "TURN OFF BOARD 1 CLAMP"});
  script("FAB2.scr", {"TURN ON BOARD 1 SAW", "TURN OFF BOARD 1 SAW"});
  float start = 60;
  MOVE_AXIS(st, start, 0, 1, 0);
  p.MAT_TOLERANCE[0] = 0.02f;
  // Record where the axis stands at each refresh of the screen in front: as each move starts
  // and when it has ended, before the tool script runs.
  t.write("MOTION.LOG", "");
  QStringList stops;
  RecordingFrontScreen front(st);
  front.onRefresh = [&] {
    const QString at = QString::number(position(), 'f', 1);
    if (stops.isEmpty() || stops.last() != at) stops << at;
  };

  QString code = "1\\E-2,1\\3,2\\50%";
  EXPECT_EQ(Run_Fabrication(st, code, "20", 0), -1);
  // From the start at 60, reference 60 - 0.125: the operations at 3, 10 and 18 go to these
  // targets.
  EXPECT_EQ(stops, QStringList({"60.0", "56.9", "49.9", "41.9"}));
  QStringList scripts;
  for (const QString& line : motionLog().split('\n'))
    if (line.contains(".scr")) scripts << line.section("->", 1).trimmed();
  EXPECT_EQ(scripts, QStringList({"move0.scr", "FAB1.scr", "move0.scr", "FAB2.scr", "move0.scr",
                                  "FAB1.scr"}));
  EXPECT_FLOAT_EQ(p.MAT_TOLERANCE[0], 0.02f) << "the material's tolerance is kept";

  // A position below the axis's minimum is refused, the rest still runs.
  code = "1\\55,1\\3";
  t.dialogs->expect("Position too small.", msgbox::Ok);
  EXPECT_EQ(Run_Fabrication(st, code, "60", 0), 0);
  EXPECT_TRUE(t.dialogs->allAnswered());

  // A stopped rail fails the run.
  st.machine.AXIS_HALT[0] = 1;
  code = "1\\3";
  EXPECT_EQ(Run_Fabrication(st, code, "20", 0), 0);
}

// Without the move script every tool would work where the axis stands; without a tool's script
// its operations would count as done. Either refuses the code before any tool works.
TEST_F(Fabrication, NoToolWorksWithoutTheMoveOrAToolScript) {
  struct Case {
    const char* code;
    QStringList scripts;
    const char* message;
  };
  const Case cases[] = {
      {"1\\3", {"FAB1.scr"}, "NO SCRIPT move0.scr"},
      {"1\\3,2\\5", {"move0.scr", "FAB1.scr"}, "NO SCRIPT FAB2.scr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ScriptRig f;
    f.setUpRig();
    for (const QString& name : c.scripts)
      f.script(name, name == "move0.scr" ? QStringList{"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"}
                                         : QStringList{"TURN ON BOARD 1 CLAMP"});
    f.t.write("MOTION.LOG", "");
    QString code = c.code;
    f.t.dialogs->expect(c.message, msgbox::Ok);
    EXPECT_EQ(Run_Fabrication(f.st, code, "20", 0), 0);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
    EXPECT_FALSE(f.output(0));
    EXPECT_FALSE(f.motionLog().contains("FAB1.scr"));
  }
}

// A tool's script is named by the tool number as the code writes it: a plant whose codes write
// 04 keeps its FAB04.scr (the run looked for FAB4.scr and refused the code).
TEST_F(Fabrication, TheToolScriptIsNamedAsTheCodeWritesTheTool) {
  script("move0.scr", {"MOVE ABSOLUTE STOP TO VARIABLE: move_var1"});
  script("FAB04.scr", {"TURN ON BOARD 1 CLAMP"});
  float start = 60;
  MOVE_AXIS(st, start, 0, 1, 0);
  t.write("MOTION.LOG", "");
  QString code = "04\\3";
  EXPECT_EQ(Run_Fabrication(st, code, "20", 0), -1);
  EXPECT_TRUE(output(0));
  EXPECT_TRUE(motionLog().contains("FAB04.scr"));
}
