#include <gtest/gtest.h>

#include "records/label_rig.h"
#include "run/tag_button.h"

namespace {

// A rail whose selected piece is the second of two: 40 in. from bin B2 of order ORD2.
void selectPiece(Station& st, int rail) {
  RailWork& w = st.run.rail[rail];
  const std::pair<RailList*, QStringList> lists[] = {
      {&w.LST_OPT, {"30", "40"}},          {&w.lst_Qty, {"1", "3"}},
      {&w.lst_Tag_ID, {"B1", "B2"}},       {&w.lst_ORDER, {"ORD1", "ORD2"}},
      {&w.lst_FINISH, {"WHITE", "WHITE"}}, {&w.lst_REMARKS, {"", ""}}};
  for (const auto& [list, items] : lists) {
    list->fill(items);
    list->select(1);
  }
  st.shell.params.CUR_PART_NAME[rail] = rail == 0 ? "PART-A" : "PART-B";
}

struct TagButton : ::testing::Test, LabelRig {
  Station& st = *station;
  TagButton() {
    selectPiece(st, 0);
    selectPiece(st, 1);
  }
};

TEST_F(TagButton, PrintsTheSelectedPieceOnThePrinterOfTheBuild) {
  const struct Case {
    qint16 build;
    int rail;
    const char* queue;
    const char* part;
  } cases[] = {
      {0, 0, "VRO1", "PART-A"},  // the piece tag of the pressed rail
      {0, 1, "VRO1", "PART-B"},
      {2, 1, "VRO2", "PART-B"},  // build 2: rail 2 on the second printer
      {9, 1, "VRO1", "PART-B"},  // builds 9 and 10: both rails on the first
  };
  for (const Case& c : cases) {
    LabelRig r;
    Station& s = *r.station;
    selectPiece(s, 0);
    selectPiece(s, 1);
    s.shell.machineRecord.Mfg_Number = c.build;
    sscmdPrintTags_Click(s, c.rail);
    SCOPED_TRACE(c.build * 10 + c.rail);
    ASSERT_GE(r.count(), 1);
    EXPECT_EQ(r.queue(0), c.queue);
    EXPECT_TRUE(r.text(0).contains(c.part)) << r.text(0).toStdString();
  }
}

TEST_F(TagButton, BuildTwoMultipliesByTheStockMultipleAndRaisesAZeroOne) {
  st.shell.machineRecord.Mfg_Number = 2;
  st.optimizer.GROUP[0] = 0;
  sscmdPrintTags_Click(st, 0);
  EXPECT_EQ(st.optimizer.GROUP[0], 1);
  EXPECT_EQ(count(), 3) << "the plain quantity";
  st.optimizer.GROUP[0] = 2;
  sscmdPrintTags_Click(st, 0);
  EXPECT_EQ(count(), 3 + 6);
}

// In window-list mode the tag is the pressed rail's selected piece under the part name box;
// a rail without a plan has no piece, and no blank tag is printed for it.
TEST_F(TagButton, WindowListsPrintTheSelectedPieceOrNothingWithoutOne) {
  st.shell.machineRecord.WND_LIST_MODE = 1;
  st.shell.params.MERGE_MASK = "*.csv";
  st.run.rail[1].setTxtPartName("GRID-B");
  sscmdPrintTags_Click(st, 1);
  ASSERT_EQ(count(), 1);
  EXPECT_TRUE(text(0).contains("GRID-B")) << text(0).toStdString();

  st.run.rail[1].clearPieceLists();
  sscmdPrintTags_Click(st, 1);
  EXPECT_EQ(count(), 1);
}

TEST_F(TagButton, PunchMachineAndLabelsOffPrintNothing) {
  st.shell.params.PRINT_LABELS = 0;
  sscmdPrintTags_Click(st, 0);
  EXPECT_EQ(count(), 0);

  st.shell.params.PRINT_LABELS = -1;
  st.shell.DEMO = -1;  // the saw script does nothing here
  write("PUNCH.txt", "");
  sscmdPrintTags_Click(st, 0);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(st.machine.AXIS_HALT[0], 0) << "the saw script's rail is let run";
}

}  // namespace
