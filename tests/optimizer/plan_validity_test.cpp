// Every plan the OPTIMIZE command makes, checked against what was asked for over a seeded
// table of random stations (plan_checker.h), and the faults the table found.

#include <gtest/gtest.h>

#include <QDir>

#include "optimizer/plan_checker.h"

namespace {

using namespace plancheck;
// The optimizer program's side: started by OPTIMIZE in a station folder that holds it.
TEST(PlanValidityProgram, OptimizesTheExchangeFilesOfItsFolder) {
  if (qgetenv(kProgramVariable).isEmpty()) GTEST_SKIP() << "runs only as a station's optimizer";
  cutopt::RunOptions options;
  options.timeBudgetMs = 100;
  cutopt::optimizeFolder(QDir::currentPath(), options);
}

TEST(PlanValidity, EveryPlanOfTheRandomTableIsCompleteAndCutsFromStockThatIsThere) {
  int planned = 0, refused = 0;
  QStringList failed;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    const Case c = makeCase(seed);
    PlanStation f;
    f.t.dialogs->always("", msgbox::Ok);
    setUp(f, c);
    const auto before = readRacks(f, c.racks);
    bool first = false, second = false;
    QStringList faults = optimizeAndCheck(f, c, c.rail, c.pieces, before, first);
    if (!c.otherPieces.empty()) {
      const int other = 1 - c.rail;
      // The other rail's plan leaves this rail's as it was.
      const std::vector<CUTLIST_RECORD> kept = f.plan(c.rail);
      const QStringList pulls = f.pull(c.rail);
      faults << optimizeAndCheck(f, c, other, c.otherPieces, before, second);
      if (f.plan(c.rail).size() != kept.size() || f.pull(c.rail) != pulls)
        faults << QStringLiteral("rail %1's plan changed with rail %2's").arg(c.rail).arg(other);
    }
    (first ? planned : refused)++;
    if (!faults.isEmpty()) failed << c.text() + "\n    " + faults.join("\n    ");
  }
  EXPECT_TRUE(failed.isEmpty()) << failed.size() << " bad plans:\n"
                                << failed.join("\n").toStdString();
  // The table reaches both roads.
  EXPECT_GT(planned, 50);
  EXPECT_GT(refused, 5);
}

// A pusher's rails reach differently far: each rail's drops are offered less its own reach,
// so that the stick the optimizer plans is found again in its slot.
TEST(PlanValidity, APusherRailPullsItsDropsFromTheirSlots) {
  for (const int rail : {0, 1}) {
    SCOPED_TRACE(rail);
    PlanStation f;
    f.setMachine(1, 0);  // the rails reach 10 and 12 in.
    f.st.optimizer.USE_DROPS = true;
    f.makeRack("RACK1", {{1, 1, "P1", "WHITE", 1, 60}, {1, 2, "P1", "WHITE", 1, 90}});
    f.railPieces(rail, {{30, 1}});
    SSCommand5_Click(f.st, rail);
    EXPECT_TRUE(f.t.dialogs->allAnswered());
    EXPECT_EQ(f.pull(rail), QStringList({"60 BIN 1 --  Slot 1 RACK1"}));
    EXPECT_EQ(f.contents("RACK1")[0], "1/1 P1 WHITE 1 60 1");  // reserved
  }
}

}  // namespace
