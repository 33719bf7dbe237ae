/*
 * Checks the operator prompts that ask for matching parts and for how to load a stock. Each test
 * sets a rail's part name and remarks, or the station's loading settings, then reads the message
 * window's widgets or the returned text. The window is reached through the station, so it must be
 * unloaded between cases.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "common/test_station.h"
#include "run/match_prompts.h"
#include "services/vromsg.h"
#include "services/vromsg_drawing.h"

namespace {

struct MatchPrompts : ::testing::Test {
  TestStation t;
  Station& st = *t;
  // Runs before the members are destroyed, so the station still exists when its window is
  // unloaded.
  ~MatchPrompts() override { OPTMSG_Unload(st); }
};

TEST_F(MatchPrompts, ShowTheRailsPartWithEachMatchPartUnderItsDrawing) {
  const struct Case {
    const char* remarks;
    QStringList shown;  // txtPARTA to txtPARTD that are shown
  } cases[] = {{"SASH-2-W", {"FRAME-1-W", "SASH-2-W"}},
               {"SASH-2-W, MULL-3", {"FRAME-1-W", "SASH-2-W", "MULL-3"}},
               {"SASH-2-W,MULL-3,STOP-4-X", {"FRAME-1-W", "SASH-2-W", "MULL-3", "STOP-4-X"}}};
  // Only this drawing exists; FRAME-1-W finds it without its last "-W".
  t.write("dies/FRAME-1.dxf", "0\nEOF\n");
  for (const Case& c : cases) {
    OPTMSG_Unload(st);
    st.shell.params.CUR_PART_NAME[1] = "FRAME-1-W";
    st.shell.params.MAT_REMARKS[1] = c.remarks;
    frmOPTMSG& w = OPTMSG(st);
    ASSERT_TRUE(Prepare_MatchCheck(st, w, 1));
    EXPECT_EQ(w.SSPanel1->text(), "MATCH");
    EXPECT_EQ(w.frameColor(), wincolor::Yellow);
    QLineEdit* boxes[] = {w.txtPARTA, w.txtPARTB, w.txtPARTC, w.txtPARTD};
    QStringList shown;
    // isHidden() asks about the box itself; isVisible() would also need its window on screen.
    for (QLineEdit* b : boxes)
      if (!b->isHidden()) shown << b->text();
    EXPECT_EQ(shown, c.shown) << c.remarks;
    EXPECT_TRUE(w.DXF1->drawingFile().endsWith("dies/FRAME-1.dxf"));
    EXPECT_TRUE(w.DXF2->drawingFile().isEmpty()) << "no drawing file: an empty view";
  }
}

TEST_F(MatchPrompts, ABlankRemarkShowsNothing) {
  st.shell.params.MAT_REMARKS[0] = "  ";
  EXPECT_FALSE(Prepare_MatchCheck(st, OPTMSG(st), 0));
  MatchCheck(st, 0);  // no dialog asked
  EXPECT_TRUE(t.dialogs->allAnswered());
}

TEST_F(MatchPrompts, LoadingMessagesComeFromTheStationsCodes) {
  // TWO goes into the text as a word, X201 as the partner to pair with; X300 has no setting and
  // gives no text.
  st.settings.setValue("loading/X100", "TWO");
  st.settings.setValue("loading/X200", "X201");
  EXPECT_EQ(Loading_Message(st, "X100"), "Load TWO X100 at a TIME!");
  EXPECT_EQ(Loading_Message(st, "X200"), "Load  X200 paired with X201!");
  EXPECT_EQ(Loading_Message(st, "X300"), "");
  t.dialogs->expect("Load TWO X100", msgbox::Ok);
  Display_Message(st, "X100");
  Display_Message(st, "X300");
  EXPECT_TRUE(t.dialogs->allAnswered());
}

}  // namespace
