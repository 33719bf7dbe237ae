#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "common/test_station.h"
#include "manual/manual_position.h"
#include "manual/muntin_upload.h"
#include "manual/muntin_upload_screen.h"

namespace {

QString records(const QStringList& r) {
  const QString sep = Muntin_Record_Separator();
  return r.join(sep) + sep;
}

// Records 1 to 10 are passed over: the outline, then three muntins; the second has no
// spacing left out of nothing, the outline segments between BO and EO are never drawn.
const QStringList kOutline{"BO", "0,0,40,0",   "40,0,40,20", "40,20,0,20", "0,20,0,0",   "EO",
                           "BO", "5,5,6,6",    "EO",         "BO",         "0,0,1,1",    "EO",
                           "BM", "0,10,40,10", "EM",         "BM",         "20,0,20,20", "EM",
                           "BM", "10,0,10,20", "EM"};
const QStringList kMuntins{"1,1,40,20,,40,20,,,W-17", "2,1,20,10,,40,20,,,W-17",
                           "3,1,20,5,,40,20,,,W-17"};

TEST(MuntinUpload, EachMoveShowsTheNextMuntinAndDrawsOnlyItsSegments) {
  MuntinUpload u(records(kOutline), records(kMuntins));
  EXPECT_FALSE(u.move(false, 1));
  EXPECT_EQ(u.Text4, "Number of Muntins=3");
  EXPECT_EQ(u.Text1, "W-17");
  EXPECT_EQ(u.Text2, "Width=40.00");
  EXPECT_EQ(u.Text3, "Height=20.00");
  EXPECT_EQ(u.Text5, "Length=40.000in");
  EXPECT_EQ(u.Text6, "Spacing=20.000in");
  EXPECT_EQ(u.Label2, "      Muntin=1");
  EXPECT_EQ(u.Label5, "Muntin #1");
  // A metric station shows the same muntin in millimetres.
  MuntinUpload metric(records(kOutline), records(kMuntins));
  EXPECT_FALSE(metric.move(true, 25.4f));
  EXPECT_EQ(metric.Text5, "Length=1016.0mm");
  EXPECT_EQ(metric.Text6, "Spacing=508.0mm");
  EXPECT_EQ(u.Label3, "Press Button to continue");
  // Record 10 opens an outline block: its segment (record 11) is passed over.
  ASSERT_EQ(u.drawn.size(), 1);
  const double scale = (MuntinUpload::kDrawingSize - 0.25) / 40;
  EXPECT_DOUBLE_EQ(u.drawn[0].line.y1(), (40 - 10) * scale + 0.1) << "y upwards";
  EXPECT_DOUBLE_EQ(u.drawn[0].line.x2(), 40 * scale + 0.1);

  EXPECT_FALSE(u.move(false, 1));
  EXPECT_FALSE(u.move(false, 1));
  EXPECT_EQ(u.drawn.size(), 3);
  EXPECT_TRUE(u.move(false, 1)) << "the fourth MOVE finishes the window";
  EXPECT_EQ(u.windowName, "W-17");
  EXPECT_EQ(u.drawn.size(), 3);
}

TEST(MuntinUpload, AMuntinWithoutSpacingIsDrawnAndFinishesTheWindow) {
  QStringList muntins = kMuntins;
  muntins[0] = "1,0,40,0,,40,20,,,W-18";
  MuntinUpload u(records(kOutline), records(muntins));
  EXPECT_TRUE(u.move(false, 1));
  EXPECT_EQ(u.drawn.size(), 1);
}

// The calculator's window of 3 x 2 lites in notch style: one horizontal bar crossed twice,
// then two vertical bars crossed once, as the calculator lists them.
TEST(MuntinUpload, ListsComeFromTheMuntinGridCalculator) {
  MuntinWindow w;
  w.order = "ORD7";
  w.part = "MUNTIN";
  w.quantity = 1;
  w.width = 36;
  w.height = 24;
  w.litesWide = 3;
  w.litesHigh = 2;
  w.gridWidth = 0.75;
  const MuntinUploadLists lists = Muntin_Upload_Lists(w, {}, "###0.0##");
  MuntinUpload u(lists.outline, lists.muntins);
  EXPECT_FALSE(u.move(false, 1));
  EXPECT_EQ(u.Text4, "Number of Muntins=3");
  EXPECT_EQ(u.Text1, "ORD7");
  EXPECT_EQ(u.Text5, "Length=36.000in");
  EXPECT_EQ(u.Text6, "Spacing=12.250in") << "between the crossings";
  ASSERT_EQ(u.drawn.size(), 1);
  EXPECT_DOUBLE_EQ(u.drawn[0].line.y1(), u.drawn[0].line.y2()) << "the horizontal bar";
  EXPECT_FALSE(u.move(false, 1));
  EXPECT_EQ(u.Text5, "Length=24.000in");
  EXPECT_DOUBLE_EQ(u.drawn[1].line.x1(), u.drawn[1].line.x2()) << "a vertical bar";
  EXPECT_FALSE(u.move(false, 1));
  EXPECT_TRUE(u.move(false, 1));
}

// Bars that no other bar crosses (the fish mouth's pieces, the bars of one row of lites) are
// muntins too: each is shown in turn, and only the MOVE after the last finishes the window (the
// first of them finished it at once).
TEST(MuntinUpload, BarsWithoutCrossingsAreEachShown) {
  MuntinWindow w;
  w.order = "ORD8";
  w.quantity = 1;
  w.width = 36;
  w.height = 24;
  w.gridWidth = 0.75;
  w.gridDeduct = 0.25;
  struct Case {
    const char* what;
    int wide, high;
    MuntinStyle style;
    int muntins;
    QString firstSpacing;
  };
  for (const Case& c : {Case{"fish mouth, 3 x 2", 3, 2, {true, true}, 5, "Spacing=11.833in"},
                        Case{"notch style, 3 x 1", 3, 1, {}, 2, "Spacing=24.000in"}}) {
    SCOPED_TRACE(c.what);
    w.litesWide = c.wide;
    w.litesHigh = c.high;
    const MuntinUploadLists lists = Muntin_Upload_Lists(w, c.style, "###0.0##");
    MuntinUpload u(lists.outline, lists.muntins);
    for (int m = 1; m <= c.muntins; ++m) {
      ASSERT_FALSE(u.move(false, 1)) << "muntin " << m;
      if (m == 1) EXPECT_EQ(u.Text6, c.firstSpacing);
      EXPECT_EQ(u.drawn.size(), m);
    }
    EXPECT_TRUE(u.move(false, 1));
  }
}

TEST(MuntinUploadScreen, MoveStepsToTheEndAndReportsTheWindowFinished) {
  TestStation t;
  Station& st = *t;
  Upload_move& s = Open_Muntin_Upload(st, {records(kOutline), records(kMuntins)});
  EXPECT_EQ(s.windowTitle(), " Halvorn Upload");
  auto* move = s.findChild<QPushButton*>("UPload_go");
  ASSERT_TRUE(move);
  move->click();
  EXPECT_EQ(s.findChild<QLineEdit*>("Text4")->text(), "Number of Muntins=3");
  EXPECT_EQ(s.findChild<QLabel*>("Label5")->text(), "Muntin #1");
  EXPECT_EQ(s.drawing()->lines.size(), 1);
  move->click();
  move->click();
  t.dialogs->expect("Window W-17 Finished", msgbox::Ok);
  move->click();
  EXPECT_EQ(t.dialogs->seen().back().title, "Window Completed");
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(st.services.MSG_ANSWER, msgbox::Ok);
}

// METRIC is 1 from the settings screen and -1 from the options screen's units button: MOVE
// shows millimetres for both, as the live position does.
TEST(MuntinUploadScreen, MoveShowsMillimetresAtEveryMetricValue) {
  struct Case {
    qint16 metric;
    float unitFactor;
    const char* length;
  };
  for (const Case& c : {Case{0, 1, "Length=40.000in"}, Case{1, 25.4f, "Length=1016.0mm"},
                        Case{-1, 25.4f, "Length=1016.0mm"}}) {
    SCOPED_TRACE(c.metric);
    TestStation t;
    Station& st = *t;
    st.shell.params.METRIC = c.metric;
    st.shell.params.UNIT_FACTOR = c.unitFactor;
    Upload_move& s = Open_Muntin_Upload(st, {records(kOutline), records(kMuntins)});
    s.findChild<QPushButton*>("UPload_go")->click();
    EXPECT_EQ(s.findChild<QLineEdit*>("Text5")->text().toStdString(), c.length);
    s.close();
  }
}

// The live position is read only while the single-position screen, which shows it itself, is
// not in view.
TEST(MuntinUploadScreen, PositionWaitsWhileTheSinglePositionScreenIsShown) {
  TestStation t;
  Station& st = *t;
  st.shell.DEMO = 0;
  QWidget menu;
  menu.setObjectName("Main_menu");
  Open_Manual_Position(st, &menu);
  QPointer<QWidget> manual;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<Manual_Position*>(w)) manual = w;
  ASSERT_TRUE(manual);
  manual->show();
  Upload_move& s = Open_Muntin_Upload(st, {records(kOutline), records(kMuntins)});
  auto* position = s.findChild<QLabel*>("Label4");
  s.Timer1_Timer();
  EXPECT_EQ(position->text().toStdString(), "");
  manual->hide();
  s.Timer1_Timer();
  EXPECT_TRUE(position->text().startsWith(" Pos = ")) << position->text().toStdString();
  s.close();
  delete manual.data();
}

TEST(MuntinUploadScreen, PositionText) {
  EXPECT_EQ(Muntin_Position_Text(12.5, false, 1), " Pos = 12.5000 in");
  EXPECT_EQ(Muntin_Position_Text(10, true, 25.4f), " Pos = 254.0mm");
}

}  // namespace
