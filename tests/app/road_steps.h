#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "app/main_menu.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "cutlists/frm_cutlist.h"
#include "optimizer/drop_racks.h"
#include "platform/db/database.h"
#include "run/frm_optimize.h"
#include "run/run_engine.h"
#include "services/clock.h"
#include "services/station.h"

// What the road tests share: the steps an operator or a plant takes on a copy of the demo
// station, driven through the program's own screens.

// A whole number from the environment (how many seeds a seeded test runs), else `otherwise`.
inline int Env_Int(const char* name, int otherwise) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : otherwise;
}

// The child of that object name; a test failure when there is none.
template <typename W>
W* child(QWidget* in, const QString& name) {
  W* w = in ? in->findChild<W*>(name) : nullptr;
  EXPECT_TRUE(w) << name.toStdString();
  return w;
}

// Starts the program on the test's station as the plant starts it: the wiring, the start-up
// sequence, the main menu, its start-up script and the homing. Null, with a test failure,
// when the start does not get as far as the main menu.
inline Main_menu* StartTheProgram(TestStation& t) {
  Station& st = *t;
  Wire_Station(st);
  SingleInstance instance(t.dir.path());
  if (Startup_Load(st, instance) != StartupEnd::Continue) {
    ADD_FAILURE() << "the start-up sequence ended the program";
    return nullptr;
  }
  auto* menu = qobject_cast<Main_menu*>(Load_Main_Menu(st));
  if (!menu) {
    ADD_FAILURE() << "no main menu";
    return nullptr;
  }
  menu->Timer2_Timer();  // the start-up script and the homing
  menu->Timer1_Timer();
  return menu;
}

// A tap on a button the operator can see and use.
inline void click(QPushButton* b) {
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

inline void click(QWidget* in, const QString& button) {
  click(child<QPushButton>(in, button));
}

// The import window goes into the station's orders folder as the operator takes it there:
// a click and a double click on the folder.
inline void OpenOrdersFolder(QWidget* import) {
  ASSERT_TRUE(import);
  auto* folders = child<QListWidget>(import, "Dir1");
  ASSERT_TRUE(folders);
  const auto orders = folders->findItems("orders", Qt::MatchExactly);
  ASSERT_EQ(orders.size(), 1);
  const QPoint at = folders->visualItemRect(orders[0]).center();
  QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, at);
}

// From the main menu the operator imports every order file of the station's orders folder and
// presses GO on the new list; the part selection is then in front, and `list` names the list.
inline void ImportEveryOrderAndGo(Main_menu* menu, QString& list) {
  click(menu, "OPTIMIZER");
  click(OpenWindow("frmOPTIMIZE"), "sscmdMERGE");
  QWidget* import = OpenWindow("Frm_FILELIST");
  ASSERT_NO_FATAL_FAILURE(OpenOrdersFolder(import));
  click(import, "cmdSelectAll");
  auto* cutlist = qobject_cast<frmCUTLIST*>(OpenWindow("frmCUTLIST"));
  ASSERT_TRUE(cutlist);
  list = cutlist->caption();
  ASSERT_FALSE(list.isEmpty());
  click(cutlist, "NGO");
}

// Sets 16-bit values of the station's machine record (kelvane.fle, 40 bytes, little-endian),
// each at its byte offset, as a plant's setup of another kind of machine would.
inline void SetMachineRecordWords(TestStation& t,
                                  std::initializer_list<std::pair<int, qint16>> words) {
  QByteArray record = t.read("kelvane.fle");
  ASSERT_EQ(record.size(), 40);
  for (const auto& [at, value] : words) {
    record[at] = char(value & 0xff);
    record[at + 1] = char((value >> 8) & 0xff);
  }
  t.write("kelvane.fle", record);
}

// Drop tracking on, a rack RACK1 that takes every drop of 12 to 288 in. in its 30 slots, and a
// rack STOCK with `sticks` sticks of each part, finish and mill length given.
inline void MakeDropAndStockRacks(
    Station& st, std::initializer_list<std::tuple<const char*, const char*, int>> stock,
    int sticks = 50) {
  st.shell.params.DROP_TRACKING = -1;
  QString name = "RACK1";
  QList<NewSlot> rackSlots;
  for (int s = 1; s <= 30; ++s) rackSlots << NewSlot{1, qint16(s)};
  ASSERT_EQ(Create_Rack_With_Slots(st, name, rackSlots, "ALL"), "RACK1");
  name = "STOCK";
  ASSERT_EQ(Create_DROPBIN(st, name), "STOCK");
  Database db;
  ASSERT_TRUE(openDropBinsDatabase(st, db));
  ASSERT_TRUE(db.exec("UPDATE RACK1 SET Min_Size = 12, Max_Size = 288, Preference = 1"));
  int slot = 0;
  for (const auto& [part, finish, length] : stock)
    ASSERT_TRUE(
        db.exec("UPDATE STOCK SET NAME = ?, FINISH = ?, QTY = ?, LENGTH = ? WHERE rowid = ?",
                {part, finish, sticks, length, ++slot}));
}

// MakeDropAndStockRacks with sticks of every part and finish of the demo's orders at its
// mill length.
inline void MakeDemoRacks(Station& st, int sticks = 50) {
  MakeDropAndStockRacks(st,
                        {{"SASH-100", "WHITE", 144},
                         {"SASH-100", "TAN", 144},
                         {"FRAME-200", "WHITE", 192},
                         {"FRAME-200", "TAN", 192},
                         {"MULLION-50", "WHITE", 144}},
                        sticks);
}

// The demo station as a two-rail machine, as a plant sets one up: the machine record says
// DUAL with two axes and no pusher, the simulated machine has the second rail and its move
// script, and the scripts time their strokes (a two-rail machine's scripts read no inputs).
inline void MakeTwoRailStation(TestStation& t) {
  ASSERT_NO_FATAL_FAILURE(SetMachineRecordWords(
      t,
      {{4, 1} /* DUAL */, {10, 2} /* Max_Axis */, {12, 0} /* Pusher */, {16, 1} /* AUTOMATIC */}));
  QByteArray sim = t.read("machine.sim");
  sim.replace("axis 0 travel 142000", "axis 0 travel 250000");
  t.write("machine.sim", sim + "\naxis 1 travel 250000 home high start 0\n");
  QByteArray axes = t.read("ini/vro2.ini");
  axes.replace(", 1000 , 10 , 150 ,", ", 1000 , 0 , 240 ,");
  t.write("ini/vro2.ini", axes);
  QByteArray move = t.read("CUEPLAN/move0.scr");
  move.replace("MOVE ABSOLUTE STOP TO", "MOVE ABSOLUTE AXIS 2 TO");
  move.replace("Filename: move0.scr", "Filename: move1.scr");
  t.write("CUEPLAN/move1.scr", move);
  static const QRegularExpression wait("WAIT SEC1: [^\\r\\n]*");
  for (const QString& name : QDir(t.path("CUEPLAN")).entryList({"*.scr", "*.SCR"})) {
    QString text = QString::fromLatin1(t.read("CUEPLAN/" + name));
    text.replace(wait, "DELAY SEC: 0.8");
    t.write("CUEPLAN/" + name, text.toLatin1());
  }
}

// Rail 1's run, tick by tick in virtual time, until it has emptied the machine at the end of
// its plan (off line, "EMPTY MACHINE --PATTERN Complete"); false when it has not within
// `maxTicks` ticks of 200 ms.
inline bool RunRailToEmptyMachine(frmOPTIMIZE* screen, ManualClock* clock, const Station& st,
                                  int maxTicks) {
  const RailWork& w = st.run.rail[0];
  for (int tick = 0; tick < maxTicks; ++tick) {
    screen->engine().tmrProcessEngineOPT_Timer();
    clock->advance(200);
    if (st.run.RAIL_ONLINE[0] == 0 && w.txtSTATUS == "EMPTY MACHINE --PATTERN Complete")
      return true;
  }
  return false;
}
