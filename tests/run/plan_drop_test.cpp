// The drop the pattern cursor shows for each pattern of a plan, the length the run files in a
// rack at the pattern's end, checked against what really is left of the stick: over the
// seeded table of random stations of plan_checker.h, each plan made by the OPTIMIZE command.

#include <gtest/gtest.h>

#include "optimizer/plan_checker.h"
#include "run/pattern_cursor.h"

namespace {

using namespace plancheck;

TEST(PlanDrops, EveryPatternShowsTheDropReallyLeft) {
  QStringList failed;
  int patterns = 0;
  for (unsigned seed = 1; seed <= 80; ++seed) {
    Case c = makeCase(seed);
    c.external = false;  // the optimizer program is the optimizer tests' binary
    c.otherPieces.clear();
    // A wide saw on a plain machine: the stock racks' sticks are offered two trims short, the
    // cursor takes one trim off them; which of the two the saw cuts is the site's.
    if (c.machine == 0 && c.kerf > 0.5) c.kerf = 0.25;
    PlanStation f;
    f.t.dialogs->always("", msgbox::Ok);
    f.st.shell.DEMO = -1;
    f.st.shell.params.MAXDIM = {300, 300, 300, 300};
    f.st.shell.machineRecord.Max_Axis = 1;
    setUp(f, c);
    const auto before = readRacks(f, c.racks);
    bool planned = false;
    QStringList faults = optimizeAndCheck(f, c, c.rail, c.pieces, before, planned);
    if (!planned || !faults.isEmpty()) continue;  // the optimizer tests tell of those
    const Checked checked = checkPlan(f, c, c.rail, c.pieces, before);
    RailWork& w = f.st.run.rail[c.rail];
    const double U = c.metric ? 25.4 : 1;
    for (const auto& [pattern, left] : checked.left) {
      w.setText9(QString::number(pattern));
      Reload_Pattern(f.st, c.rail);
      ++patterns;
      const double shown = Val(w.txtDROP);
      if (std::fabs(shown - left * U) > 0.051 + 1e-9)
        faults << QStringLiteral("pattern %1 from %2 %3 shows a drop of %4, %5 is left")
                      .arg(pattern)
                      .arg(w.lstStartSize.selected(), w.lstStartLocation.selected())
                      .arg(shown)
                      .arg(left * U);
    }
    if (!faults.isEmpty()) failed << c.text() + "\n    " + faults.join("\n    ");
  }
  EXPECT_TRUE(failed.isEmpty()) << failed.size() << " plans with wrong drops:\n"
                                << failed.join("\n").toStdString();
  EXPECT_GT(patterns, 60);
}

}  // namespace
