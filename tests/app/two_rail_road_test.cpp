#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/main_menu.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "cutlists/frm_cutlist.h"
#include "platform/db/database.h"
#include "platform/printer/raw_print.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "services/basic.h"

namespace {

template <typename W>
W* child(QWidget* in, const QString& name) {
  W* w = in ? in->findChild<W*>(name) : nullptr;
  EXPECT_TRUE(w) << name.toStdString();
  return w;
}

void click(QPushButton* b) {
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

void click(QWidget* in, const QString& button) {
  click(child<QPushButton>(in, button));
}

// The demo station made over into a two-rail machine as a plant sets one up: the machine
// record says DUAL with two axes and no pusher, the simulated machine has the second rail, and
// the second rail has its own move script (its axis is "AXIS 2" of the station's I/O map).
struct TwoRailRoad : DemoStationTest {
  void SetUp() override {
    DemoStationTest::SetUp();
    QByteArray record = t.read("kelvane.fle");
    ASSERT_EQ(record.size(), 40);
    auto put16 = [&](int at, qint16 v) {
      record[at] = char(v & 0xff);
      record[at + 1] = char((v >> 8) & 0xff);
    };
    put16(4, 1);   // DUAL
    put16(10, 2);  // Max_Axis
    put16(12, 0);  // Pusher
    put16(16, 1);  // AUTOMATIC
    t.write("kelvane.fle", record);
    // Rails long enough for the 192 in. stock of the demo's frames.
    QByteArray sim = t.read("machine.sim");
    sim.replace("axis 0 travel 142000", "axis 0 travel 250000");
    t.write("machine.sim", sim + "\naxis 1 travel 250000 home high start 0\n");
    QByteArray axes = t.read("ini/vro2.ini");
    axes.replace(", 1000 , 10 , 150 ,", ", 1000 , 10 , 240 ,");
    t.write("ini/vro2.ini", axes);
    QByteArray move = t.read("CUEPLAN/move0.scr");
    move.replace("MOVE ABSOLUTE STOP TO", "MOVE ABSOLUTE AXIS 2 TO");
    move.replace("Filename: move0.scr", "Filename: move1.scr");
    t.write("CUEPLAN/move1.scr", move);
    // The scripts' input waits become pauses: a dual machine's script reads no input
    // images, so the plant's scripts time their strokes instead.
    for (const QString& name : QDir(t.path("CUEPLAN")).entryList({"*.scr", "*.SCR"})) {
      QByteArray script = t.read("CUEPLAN/" + name);
      static const QRegularExpression wait("WAIT SEC1: [^\\r\\n]*");
      QString text = QString::fromLatin1(script);
      text.replace(wait, "DELAY SEC: 0.8");
      t.write("CUEPLAN/" + name, text.toLatin1());
    }
    // SHOW PATTERNS on: each rail's pieces are optimized into the rail's own plan.
    {
      Database db;
      ASSERT_TRUE(db.open(t.path("OPTIONS.mak")));
      ASSERT_TRUE(db.exec("UPDATE OPTIONS SET OPTIMIZE = -1"));
    }
    t.write("MOTION.LOG", "");
  }

  // QTY and QTY_CUT summed over the rows of a part in a finish and batch of the list.
  QString booked(const QString& list, const QString& part, const QString& finish,
                 const QString& batch) {
    return Query_Texts(t.path("cutlist.mdb"),
                       QString("SELECT sum(QTY), sum(QTY_CUT) FROM \"%1\" WHERE NAME = '%2' AND "
                               "FINISH = '%3' AND BATCH = '%4'")
                           .arg(list, part, finish, batch))
        .value(0);
  }
};

// Both rails through the program's own screens: the orders are imported, GO lists the parts,
// SELECT PART gives the first to rail 1, the second rail's SELECT PART gives the next to rail 2,
// each rail is optimized into its own plan, and ON LINE of both runs the two plans on the one
// saw until both rails have emptied the machine, every piece of both parts booked.
TEST_F(TwoRailRoad, EachRailCutsItsOwnPartToTheEnd) {
  Station& st = *t;
  Wire_Station(st);
  SingleInstance instance(t.dir.path());
  ASSERT_EQ(Startup_Load(st, instance), StartupEnd::Continue);
  ASSERT_EQ(st.shell.machineRecord.DUAL, 1);
  ASSERT_EQ(st.shell.machineRecord.Max_Axis, 2);
  auto* labels = new CapturingPrintSink;
  st.records.labelSink.reset(labels);
  auto* menu = qobject_cast<Main_menu*>(Load_Main_Menu(st));
  ASSERT_TRUE(menu);
  menu->Timer2_Timer();
  menu->Timer1_Timer();
  ASSERT_EQ(st.machine.MACHINE_HOMED, -1);

  click(menu, "OPTIMIZER");
  auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(screen);
  click(screen, "sscmdMERGE");
  QWidget* import = OpenWindow("Frm_FILELIST");
  ASSERT_TRUE(import);
  auto* folders = child<QListWidget>(import, "Dir1");
  const auto orders = folders->findItems("orders", Qt::MatchExactly);
  ASSERT_EQ(orders.size(), 1);
  const QPoint at = folders->visualItemRect(orders[0]).center();
  QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, at);
  auto* files = child<QListWidget>(import, "File1");
  const auto first = files->findItems("ORDER1001.csv", Qt::MatchExactly);
  ASSERT_EQ(first.size(), 1);
  files->clearSelection();
  first[0]->setSelected(true);
  click(import, "cmdSelect");

  auto* cutlist = qobject_cast<frmCUTLIST*>(OpenWindow("frmCUTLIST"));
  ASSERT_TRUE(cutlist);
  const QString list = cutlist->caption();
  ASSERT_FALSE(list.isEmpty());
  click(cutlist, "NGO");
  QWidget* selection = OpenWindow("LIST_SELECT");
  ASSERT_TRUE(selection);
  child<QCheckBox>(selection, "UseDrops")->setChecked(false);
  click(selection, "sscmdSELECT_PART");
  const QString part0 = st.shell.params.CUR_PART_NAME[0];
  const QString finish0 = st.cutlists.CUR_FINISH, batch0 = st.cutlists.CUR_BATCH;
  ASSERT_FALSE(part0.isEmpty());

  // Rail 2's SELECT PART hands the next part to the second rail.
  screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(screen);
  screen->refresh();
  click(screen->rail(1).SSCommand3);
  selection = OpenWindow("LIST_SELECT");
  ASSERT_TRUE(selection);
  click(selection, "sscmdSELECT_PART");
  const QString part1 = st.shell.params.CUR_PART_NAME[1];
  const QString finish1 = st.cutlists.CUR_FINISH, batch1 = st.cutlists.CUR_BATCH;
  ASSERT_FALSE(part1.isEmpty());
  EXPECT_NE(part0, part1);
  EXPECT_EQ(st.shell.params.CUR_PART_NAME[0], part0) << "rail 1 keeps its part";
  const RailWork& w0 = st.run.rail[0];
  const RailWork& w1 = st.run.rail[1];
  ASSERT_GT(w0.LST_OPT.count(), 0) << "rail 1 keeps the pattern it shows";
  ASSERT_GT(w1.LST_OPT.count(), 0);
  EXPECT_EQ(
      Query_Texts(t.path("cutlist.mdb"), "SELECT DISTINCT NAME FROM FINAL_LIST0 WHERE NAME <> ''"),
      QStringList{part0});
  EXPECT_EQ(
      Query_Texts(t.path("cutlist.mdb"), "SELECT DISTINCT NAME FROM FINAL_LIST1 WHERE NAME <> ''"),
      QStringList{part1});

  // Both rails on line; after each load move the operator presses the rail's ON LINE again.
  screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  ASSERT_TRUE(screen);
  screen->refresh();
  click(screen->rail(0).sscmdDriveReady);
  click(screen->rail(1).sscmdDriveReady);
  click(screen, "sscmdStartEngine");
  bool done = false;
  bool emptied[2] = {false, false};
  for (int tick = 0; tick < 4000 && !done; ++tick) {
    screen->engine().tmrProcessEngineOPT_Timer();
    t.clock->advance(200);
    for (int r = 0; r < 2; ++r)
      if (st.run.RAIL_ONLINE[size_t(r)] == 0 && st.run.RAIL_STEP[size_t(r)] == STEP_CHECK_LOAD)
        sscmdDriveReady_Click(st, r);
    // A rail that has emptied the machine says so until the other rail's next stroke shows
    // its position on it.
    done = true;
    for (int r = 0; r < 2; ++r) {
      emptied[r] =
          emptied[r] || st.run.rail[size_t(r)].txtSTATUS == "EMPTY MACHINE --PATTERN Complete";
      done = done && emptied[r] && st.run.RAIL_ONLINE[size_t(r)] == 0;
    }
  }
  ASSERT_TRUE(done) << st.run.RAIL_STEP[0] << "/" << st.run.RAIL_ONLINE[0] << " "
                    << st.run.RAIL_STEP[1] << "/" << st.run.RAIL_ONLINE[1] << " "
                    << w0.txtSTATUS.toStdString() << " | " << w1.txtSTATUS.toStdString() << "\n"
                    << t.read("MOTION.LOG").toStdString();
  EXPECT_TRUE(t.dialogs->allAnswered()) << t.dialogs->seenTexts().join('|').toStdString();

  const QString groups[2][3] = {{part0, finish0, batch0}, {part1, finish1, batch1}};
  for (const auto& g : groups) {
    const QString b = booked(list, g[0], g[1], g[2]);
    const int pieces = b.section(' ', 0, 0).toInt();
    EXPECT_GT(pieces, 0) << g[0].toStdString();
    EXPECT_EQ(b, QString("%1 %1").arg(pieces)) << g[0].toStdString();
    int tags = 0;
    for (const RawPrintJob& job : labels->jobs) tags += job.bytes.contains(g[0].toLatin1());
    EXPECT_EQ(tags, pieces) << "a tag for every piece of " << g[0].toStdString();
  }
}

}  // namespace
