#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

#include "app/main_menu.h"
#include "app/road_steps.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/kill_child.h"
#include "common/test_station.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/merge_files.h"
#include "platform/db/database.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "run/rail_steps.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "services/dialogs.h"
#include "shell/parameter_files.h"

namespace {

constexpr const char* kResumeFolder = "CUTLINE_RESUME_FOLDER";

// One start of the program on a station folder, as the operator makes it when the power is
// back: every dialog it shows is noted in dialogs.txt of the folder.
struct ProgramStart {
  explicit ProgramStart(const QString& folder) {
    auto c = std::make_unique<ManualClock>();
    auto d = std::make_unique<ScriptedDialogs>();
    clock = c.get();
    dialogs = d.get();
    st = std::make_unique<Station>(folder, std::move(c), std::move(d));
    dialogs->onAsk = [folder](const DialogRequest& r) {
      QFile log(QDir(folder).filePath("dialogs.txt"));
      if (log.open(QIODevice::Append)) log.write((r.text + '\n').toUtf8());
    };
    dialogs->always("INSERT EXTENSION JIG", msgbox::Ok);
    dialogs->always("Place ", msgbox::Ok);  // where a drop goes
    dialogs->always("LIST COMPLETED", msgbox::Ok);
    Wire_Station(*st);
    instance = std::make_unique<SingleInstance>(folder);
    end = Startup_Load(*st, *instance);
  }
  ~ProgramStart() { CloseWindows(); }

  // The main menu, its start-up script and homing; then the operator goes to the production
  // screen and puts the rail on line, as the run was when the power went.
  void mainMenu() {
    auto* menu = qobject_cast<Main_menu*>(Load_Main_Menu(*st));
    ASSERT_TRUE(menu);
    menu->Timer2_Timer();
    menu->Timer1_Timer();
    click(menu, "OPTIMIZER");
    auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
    ASSERT_TRUE(screen);
    screen->rail(0).sscmdDriveReady->click();
    for (int tick = 0; tick < 100; ++tick) {
      screen->engine().tmrProcessEngineOPT_Timer();
      clock->advance(200);
    }
  }

  ManualClock* clock = nullptr;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<Station> st;
  std::unique_ptr<SingleInstance> instance;
  StartupEnd end = StartupEnd::MissingDatabase;
};

QString cutlistPath(const QString& folder) {
  return QDir(folder).filePath("cutlist.mdb");
}

// The lists of the station: the tables of cutlist.mdb that the import made.
QStringList Lists(const QString& folder) {
  QStringList lists;
  for (const QString& table : Query_Texts(cutlistPath(folder),
                                          "SELECT name FROM sqlite_master WHERE type = 'table' "
                                          "AND name LIKE 'ORDER%'"))
    lists << table;
  return lists;
}

// The first list with pieces left to cut.
QString OpenList(const QString& folder) {
  for (const QString& list : Lists(folder))
    if (Query_Texts(cutlistPath(folder),
                    QString("SELECT count(*) FROM \"%1\" WHERE QTY_CUT < QTY").arg(list))
            .value(0)
            .toInt() > 0)
      return list;
  return {};
}

// The selection window's SELECT PART, with the racks' drops.
void SelectPart(QWidget* selection) {
  selection->findChild<QCheckBox*>("UseDrops")->setChecked(true);
  selection->findChild<QPushButton*>("sscmdSELECT_PART")->click();
}

// GO on the list, then SELECT PART and ON LINE, part after part, until the list is complete.
bool CutToTheEnd(ProgramStart& p, const QString& list) {
  Station& st = *p.st;
  if (!NGO(st, list)) return false;
  for (int part = 0; part < 20 && OpenWindow("LIST_SELECT"); ++part) {
    SelectPart(OpenWindow("LIST_SELECT"));
    auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
    const RailWork& w = st.run.rail[0];
    if (!screen || w.LST_OPT.count() == 0) return false;
    screen->rail(0).sscmdDriveReady->click();
    if (!RunRailToEmptyMachine(screen, p.clock, st, 3000)) return false;
  }
  return OpenList(st.files.path(".")).isEmpty();
}

// The same on a two-rail machine: GO, a part for each rail, both on line and START; a rail
// that has cut its part gets the next one from the selection while the other goes on.
bool CutToTheEndOnTwoRails(ProgramStart& p, const QString& list) {
  Station& st = *p.st;
  if (!NGO(st, list) || !OpenWindow("LIST_SELECT")) return false;
  SelectPart(OpenWindow("LIST_SELECT"));
  auto* screen = qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE"));
  if (!screen) return false;
  screen->refresh();
  if (screen->rail(1).SSCommand3->isVisible()) {
    screen->rail(1).SSCommand3->click();
    if (QWidget* selection = OpenWindow("LIST_SELECT")) SelectPart(selection);
  }
  for (int r = 0; r < 2; ++r)
    if (st.run.rail[size_t(r)].LST_OPT.first().trimmed() != "")
      screen->rail(r).sscmdDriveReady->click();
  screen->findChild<QPushButton*>("sscmdStartEngine")->click();
  for (int tick = 0; tick < 8000; ++tick) {
    screen->engine().tmrProcessEngineOPT_Timer();
    p.clock->advance(200);
    for (int r = 0; r < 2; ++r)
      if (st.run.RAIL_ONLINE[size_t(r)] == 0 && st.run.RAIL_STEP[size_t(r)] == STEP_CHECK_LOAD)
        sscmdDriveReady_Click(st, r);
    if (QWidget* next = OpenWindow("LIST_SELECT")) {
      // The rail the selection was opened for: the other one may have stepped on meanwhile.
      const int rail = next->findChild<QCheckBox*>("chkRAIL1")->isChecked() ? 0 : 1;
      SelectPart(next);
      // No part left for it.
      if (QWidget* left = OpenWindow("LIST_SELECT"))
        left->findChild<QPushButton*>("sscmdCANCEL")->click();
      sscmdDriveReady_Click(st, rail);
      if (!st.run.tmrProcessEngineOPT) sscmdStartEngine_Click(st);
    }
    if (tick % 50 == 0 && OpenList(st.files.path(".")).isEmpty()) return true;
  }
  return false;
}

bool CutListToTheEnd(ProgramStart& p, const QString& list) {
  return p.st->shell.machineRecord.DUAL != 0 ? CutToTheEndOnTwoRails(p, list)
                                             : CutToTheEnd(p, list);
}

// The operator's day: the list left open is cut to its end; when none is, both order files
// are imported into a new list.
void Work(ProgramStart& p) {
  Station& st = *p.st;
  const QString folder = st.files.path(".");
  QString list = OpenList(folder);
  if (list.isEmpty()) {
    // The orders were imported before: the new list gets a name of its own.
    const QStringList lists = Lists(folder);
    if (!lists.isEmpty()) {
      p.dialogs->expect("The name already exists", msgbox::Yes);
      p.dialogs->expect("Enter the list name", msgbox::Ok,
                        QString("ORDER%1").arg(lists.size() + 1));
    }
    list =
        MERGE_FILES(
            st, {st.files.path("orders"), {"ORDER1001.csv", "ORDER1002.csv"}, {0, 1}, std::nullopt})
            .listName;
  }
  if (!list.isEmpty()) CutListToTheEnd(p, list);
}

}  // namespace

// The child of ResumeRoad: the program started on the station, the orders cut, round after
// round, until it is killed.
TEST(ResumeRoadChild, CutsTheOrdersUntilKilled) {
  const QString folder = QString::fromLocal8Bit(qgetenv(kResumeFolder));
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of ResumeRoad";
  ProgramStart p(folder);
  std::puts("ready");
  std::fflush(stdout);
  ASSERT_EQ(p.end, StartupEnd::Continue);
  ASSERT_NO_FATAL_FAILURE(p.mainMenu());
  for (;;) Work(p);
}

namespace {

int Number(const QString& path, const QString& sql) {
  return Query_Texts(path, sql).value(0).toInt();
}

// The lists, the production records and the counters of the station tell the same number of
// cut pieces, none beyond its row's quantity; that number. A two-rail machine counts each rail
// on its own: rail 1 in CURRENT, rail 2 in TOTAL.
int ExpectBooksAgree(const QString& folder, bool twoRails) {
  const QDir station(folder);
  const QString report = station.filePath("VRO_REPORT.MDB");
  const QString counters = station.filePath("VRORPT.MDB");
  int cut = 0;
  for (const QString& list : Lists(folder)) {
    EXPECT_EQ(Number(cutlistPath(folder),
                     QString("SELECT count(*) FROM \"%1\" WHERE QTY_CUT > QTY").arg(list)),
              0)
        << list.toStdString();
    cut += Number(cutlistPath(folder), QString("SELECT sum(QTY_CUT) FROM \"%1\"").arg(list));
  }
  int recorded = 0;
  for (const QString& table : Query_Texts(report,
                                          "SELECT name FROM sqlite_master WHERE type = "
                                          "'table' AND name LIKE '%~%'"))
    recorded += Number(report, QString("SELECT count(*) FROM \"%1\" WHERE BATCH = 0").arg(table));
  EXPECT_EQ(recorded, cut);
  const auto counted = [&](const char* counter) {
    const QString sql = QString("SELECT coalesce(%1, 0) FROM ").arg(counter);
    const int current = Number(counters, sql + "CURRENT"), total = Number(counters, sql + "TOTAL");
    if (twoRails) return current + total;
    EXPECT_EQ(current, total) << counter;
    return current;
  };
  EXPECT_EQ(counted("PIECES"), cut);
  EXPECT_EQ(counted("CUTS"), cut);
  for (const char* row : {"CURRENT", "TOTAL"}) {
    const QString from = QString(" FROM ") + row;
    EXPECT_EQ(Number(counters, "SELECT coalesce(PATTERNS, 0)" + from),
              Number(counters, "SELECT coalesce(NO_STICKS, 0)" + from))
        << row;
  }
  return cut;
}

}  // namespace

namespace {

struct ResumeRoad : ::testing::TestWithParam<bool> {};

}  // namespace

// The program killed anywhere in the operator's day (an import, an optimization, a load, a
// cut and its booking, a drop filed, a tag printed, a list's end) and started again: it
// starts without a word, every database is whole, and the lists, the records and the
// counters tell the same number of cut pieces. The operator then goes on, and every list is
// cut to its end with no piece cut twice.
TEST_P(ResumeRoad, AProgramKilledMidRunStartsAgainAndLosesOrDoublesNoPiece) {
  const bool twoRails = GetParam();
  TestStation t;
  t.copyDemo();
  if (twoRails) ASSERT_NO_FATAL_FAILURE(MakeTwoRailStation(t));
  const QString folder = t.dir.path();
  {
    ProgramStart p(folder);
    ASSERT_EQ(p.end, StartupEnd::Continue);
    Station& st = *p.st;
    st.shell.params.OPTIMIZE = -1;
    // Enough sticks for every list the killed runs can start: on an idle machine they cut
    // a dozen lists, about four sticks of a part each, and 50 ran out.
    ASSERT_NO_FATAL_FAILURE(MakeDemoRacks(st, 1000));
    Update_defaults(st);
  }
  QRandomGenerator random(20261217);
  int lastCut = 0;
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_NO_FATAL_FAILURE(Kill_Child_Mid_Write(
        Test_Child{"ResumeRoadChild.CutsTheOrdersUntilKilled", kResumeFolder, folder}, random,
        3000000));
    for (const QString& db : QDir(folder).entryList({"*.mdb", "*.MDB"}, QDir::Files))
      EXPECT_EQ(Query_Texts(t.path(db), "PRAGMA integrity_check"), QStringList{"ok"})
          << db.toStdString();
    const int cut = ExpectBooksAgree(folder, twoRails);
    EXPECT_GE(cut, lastCut) << "nothing booked is lost";
    lastCut = cut;
  }

  // The operator goes on to the end of the list left open. (How far the killed runs got
  // depends on the machine's load; the end of the day is checked whole.)
  ProgramStart p(folder);
  ASSERT_EQ(p.end, StartupEnd::Continue);
  ASSERT_NO_FATAL_FAILURE(p.mainMenu());
  const QString open = OpenList(folder);
  if (!open.isEmpty()) EXPECT_TRUE(CutListToTheEnd(p, open)) << open.toStdString();
  EXPECT_EQ(OpenList(folder), QString());
  int pieces = 0;
  for (const QString& list : Lists(folder))
    pieces += Number(cutlistPath(folder), QString("SELECT sum(QTY) FROM \"%1\"").arg(list));
  EXPECT_EQ(ExpectBooksAgree(folder, twoRails), pieces);

  // No start and no step said anything but what the day's work says.
  static const QStringList kWork{"Place ", "INSERT EXTENSION JIG", "LIST COMPLETED",
                                 "The name already exists", "Enter the list name"};
  for (const QString& said :
       QString::fromUtf8(t.read("dialogs.txt")).split('\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(std::any_of(kWork.begin(), kWork.end(), [&](const QString& w) {
      return said.startsWith(w);
    })) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stations, ResumeRoad, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TwoRails" : "Pusher"; });
