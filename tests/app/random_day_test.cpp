#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "app/main_menu.h"
#include "app/road_steps.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "common/demo_station.h"
#include "common/test_station.h"
#include "cutlists/cutlist_go.h"
#include "cutlists/merge_files.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "run/run_engine.h"
#include "services/dialogs.h"
#include "shell/parameter_files.h"

namespace {

int envInt(const char* name, int otherwise) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : otherwise;
}

// The profiles of the demo's material master that the racks hold stock of.
const char* const kProfiles[][2] = {{"SASH-100", "WHITE"},
                                    {"SASH-100", "TAN"},
                                    {"FRAME-200", "WHITE"},
                                    {"FRAME-200", "TAN"},
                                    {"MULLION-50", "WHITE"}};
// Lengths as order files write them; few, so that rows of one part, length and bin repeat.
const char* const kLengths[] = {"23 7/8", "35 1/2", "48 3/4", "60", "72 1/8"};

// A key of the books: list (job), part, finish, length to the thousandth, bin.
QString BookKey(const QString& list, const QString& part, const QString& finish, double length,
                const QString& bin) {
  return QStringList{list, part, finish, QString::number(length, 'f', 3), bin}.join('|');
}

// A plant's day on a copy of the demo station, chosen by a seed: order files imported into
// lists, parts selected and planned (the list's own patterns, or the optimizer on mill stock
// and on the drops of a rack), runs stopped, patterns and pieces skipped, runs left half
// done, the program started anew. After every step the station's books must agree.
struct RandomDay {
  TestStation t;
  QRandomGenerator rng;
  int nextOrder = 9001;
  QStringList trace;  // what the day did, for the failure message

  // What the books held after the last check.
  std::map<QString, int> cutBefore;  // list|rowid -> QTY_CUT
  int labelsBefore = 0;
  std::set<QString> occupiedBefore;  // RACK1 slots: bin|slot|part|finish|length
  int dropsTaken = 0;                // RACK1 slots emptied
  int piecesTagged = 0;
  int cutAtLastCheck = 0;  // pieces recorded
  bool steppedIn = false;  // the operator stopped or left a run since the last check

  Station& st() { return *t; }

  void start() {
    Station& s = st();
    Wire_Station(s);
    SingleInstance instance(t.dir.path());
    ASSERT_EQ(Startup_Load(s, instance), StartupEnd::Continue);
    auto* menu = qobject_cast<Main_menu*>(Load_Main_Menu(s));
    ASSERT_TRUE(menu);
    menu->Timer2_Timer();
    menu->Timer1_Timer();
    t.dialogs->always("INSERT EXTENSION JIG", msgbox::Ok);
    t.dialogs->always("Place ", msgbox::Ok);
    t.dialogs->always("LIST COMPLETED", msgbox::Ok);
  }

  void restartProgram() {
    trace << "restart";
    steppedIn = true;
    CloseWindows();
    restart(t);
    start();
  }

  QStringList q(const QString& db, const QString& sql) { return Query_Texts(t.path(db), sql); }
  int number(const QString& db, const QString& sql) { return q(db, sql).value(0).toInt(); }

  QStringList lists() {
    return q("cutlist.mdb",
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'ORDER%'");
  }
  QString openList() {
    QStringList open;
    for (const QString& list : lists())
      if (number("cutlist.mdb",
                 QString("SELECT count(*) FROM \"%1\" WHERE QTY_CUT < QTY").arg(list)) > 0)
        open << list;
    return open.isEmpty() ? QString() : open[int(rng.bounded(open.size()))];
  }

  // A new order file of one to five random lines, imported into a list of its own.
  void importOrder() {
    const QString name = QString("ORDER%1").arg(nextOrder++);
    QByteArray text = "*PART,FINISH,LENGTH,QTY,ORDER,MACHINE,BIN,REMARKS,BATCH\r\n";
    const int lines = 1 + int(rng.bounded(5));
    for (int i = 0; i < lines; ++i) {
      const auto& profile = kProfiles[rng.bounded(5)];
      text += QString("%1,%2,%3,%4,%5-1,1,B%6,ROW %7,1\r\n")
                  .arg(profile[0], profile[1], kLengths[rng.bounded(5)])
                  .arg(1 + rng.bounded(4))
                  .arg(name.mid(5))
                  .arg(1 + rng.bounded(2))
                  .arg(i)
                  .toLatin1();
    }
    t.write("orders/" + name + ".csv", text);
    trace << "import " + name + ": " + QString::fromLatin1(text).replace("\r\n", "; ");
    const MergeOutcome merged =
        MERGE_FILES(st(), {t.path("orders"), {name + ".csv"}, {0}, std::nullopt});
    EXPECT_EQ(merged.listName, name);
  }

  frmOPTIMIZE* production() { return qobject_cast<frmOPTIMIZE*>(OpenWindow("frmOPTIMIZE")); }

  void tick(frmOPTIMIZE* screen) {
    screen->engine().tmrProcessEngineOPT_Timer();
    t.clock->advance(200);
  }

  bool railEmptied() {
    return st().run.RAIL_ONLINE[0] == 0 &&
           st().run.rail[0].txtSTATUS == "EMPTY MACHINE --PATTERN Complete";
  }

  // The rail runs for up to `ticks` ticks, with the operator stepping in now and then.
  void run(frmOPTIMIZE* screen, int ticks) {
    RailWork& w = st().run.rail[0];
    if (w.LST_OPT.count() == 0) return;
    if (st().run.RAIL_ONLINE[0] == 0) click(screen->rail(0).sscmdDriveReady);
    for (int n = 0; n < ticks && !railEmptied(); ++n) {
      tick(screen);
      if (qEnvironmentVariableIntValue("RANDOM_DAY_TRACE") == 2) {
        const QString now = QString("    tick: online %1 step %2 timer %3 halt %4 status %5")
                                .arg(st().run.RAIL_ONLINE[0])
                                .arg(st().run.RAIL_STEP[0])
                                .arg(st().run.tmrProcessEngineOPT)
                                .arg(st().machine.AXIS_HALT[0])
                                .arg(w.txtSTATUS);
        if (trace.last() != now) trace << now;
      }
      if (!production()) return;  // the list's end opened the part selection
      if (rng.bounded(60) != 0) continue;
      steppedIn = true;
      screen->findChild<QPushButton*>("SSCommand8")->click();  // STOP
      switch (rng.bounded(6)) {
        case 0:
          trace << "stop";
          break;
        case 1:
          trace << "stop, next pattern";
          screen->rail(0).SSCommand1->click();
          break;
        case 2:
          trace << "stop, previous pattern";
          screen->rail(0).SSCommand4->click();
          break;
        case 3:
          trace << "stop, next piece";
          screen->rail(0).SSCommand6->click();
          break;
        case 4:
          trace << "stop, previous piece";
          screen->rail(0).SSCommand5->click();
          break;
        default:  // the run left half done
          trace << "leave";
          return;
      }
      for (int i = 0; i < 3; ++i) tick(screen);
      if (st().run.RAIL_ONLINE[0] == 0 && !railEmptied()) click(screen->rail(0).sscmdDriveReady);
    }
  }

  // GO on an open list, a part of it selected (with or without the racks' drops) and run.
  void cutPart() {
    const QString list = openList();
    if (list.isEmpty()) return importOrder();
    if (!NGO(st(), list)) {
      trace << "GO " + list + " refused";
      return;
    }
    QWidget* selection = OpenWindow("LIST_SELECT");
    if (!selection) {
      trace << "GO " + list + ": no selection";
      return;
    }
    for (int down = int(rng.bounded(3)); down > 0; --down)
      selection->findChild<QPushButton*>("cmdDOWN")->click();
    auto* drops = selection->findChild<QCheckBox*>("UseDrops");
    if (drops->isVisible()) drops->setChecked(rng.bounded(2) == 0);
    trace << QString("GO %1, part %2 %3, drops %4")
                 .arg(list,
                      selection->findChild<QListWidget*>("lstRUN_NAME")->currentItem()->text(),
                      selection->findChild<QListWidget*>("lstRUN_FINISH")->currentItem()->text())
                 .arg(drops->isChecked());
    selection->findChild<QPushButton*>("sscmdSELECT_PART")->click();
    frmOPTIMIZE* screen = production();
    ASSERT_TRUE(screen);
    ASSERT_NO_FATAL_FAILURE(checkPlannedDrops());
    if (qEnvironmentVariableIsSet("RANDOM_DAY_TRACE")) {
      trace << "  plan: " +
                   q("cutlist.mdb", "SELECT PATTERN, LENGTH, QTY, BIN_INFO FROM FINAL_LIST0")
                       .join("; ");
      trace << "  list: " +
                   q("cutlist.mdb",
                     QString("SELECT NAME, FINISH, LENGTH, QTY, QTY_CUT, BIN_INFO FROM \"%1\"")
                         .arg(list))
                       .join("; ");
    }
    // Now and then the run is left after a few ticks, wherever it is.
    const bool shortRun = rng.bounded(4) == 0;
    steppedIn = steppedIn || shortRun;
    run(screen, shortRun ? int(rng.bounded(200)) : 3000);
    if (qEnvironmentVariableIsSet("RANDOM_DAY_TRACE"))
      trace << QString("  rail: online %1, step %2, status %3, bar %4")
                   .arg(st().run.RAIL_ONLINE[0])
                   .arg(st().run.RAIL_STEP[0])
                   .arg(st().run.rail[0].txtSTATUS, st().run.StatusBar);
  }

  // A run left half done goes on from the production screen.
  void goOn() {
    frmOPTIMIZE* screen = production();
    if (!screen || railEmptied() || st().run.rail[0].LST_OPT.count() == 0) return;
    trace << "on line";
    steppedIn = true;  // the piece the run was left at may be tagged again
    run(screen, 3000);
  }

  void settings() {
    Parameters& p = st().shell.params;
    p.OPTIMIZE = rng.bounded(3) == 0 ? 0 : -1;
    trace << QString("optimize %1").arg(p.OPTIMIZE);
    Update_defaults(st());
  }

  // --- The books ---------------------------------------------------------------------------

  QStringList labelFiles() {
    return QDir(t.path("labels")).entryList({"*.prn"}, QDir::Files, QDir::Name);
  }

  std::set<QString> occupiedSlots() {
    std::set<QString> out;
    for (const QString& row : q("dropbins.mdb",
                                "SELECT BIN_NUMBER, SLOT, NAME, FINISH, round(LENGTH, 1) FROM "
                                "RACK1 WHERE QTY > 0"))
      out.insert(row);
    return out;
  }

  // Each drop a new plan takes from the rack lies there: as many drops of each length in the
  // slots as the plan's patterns take.
  void checkPlannedDrops() {
    const RailWork& w = st().run.rail[0];
    std::multiset<QString> planned, held;
    for (int i = 0; i < w.lst_BinName.count(); ++i)
      if (w.lst_BinName.items[i] == "RACK1")
        planned.insert(QString::number(w.lstStartSize.items.value(i).toDouble(), 'f', 1));
    const QString part = st().shell.params.CUR_PART_NAME[0];
    for (const QString& length :
         q("dropbins.mdb", QString("SELECT round(LENGTH, 1) FROM RACK1 WHERE QTY > 0 AND NAME = "
                                   "'%1' AND FINISH = '%2'")
                               .arg(part, st().cutlists.CUR_FINISH)))
      held.insert(QString::number(length.toDouble(), 'f', 1));
    trace << QString("  drops planned: %1 of %2 held").arg(planned.size()).arg(held.size());
    for (const QString& length : planned)
      EXPECT_LE(planned.count(length), held.count(length))
          << "drops of " << length.toStdString() << " planned from RACK1\n"
          << trace.join("\n").toStdString();
  }

  // The invariants of the station's books.
  void checkBooks() {
    const QString why = trace.join("\n");
    // List rows: never more cut than ordered, never less cut than before.
    std::map<QString, int> booked;   // BookKey -> QTY_CUT
    std::map<QString, int> ordered;  // BookKey -> QTY
    std::map<QString, int> cutNow;
    int cut = 0;
    for (const QString& list : lists()) {
      for (const QString& row :
           q("cutlist.mdb", QString("SELECT rowid, QTY, QTY_CUT, NAME, FINISH, "
                                    "LENGTH, BIN_INFO FROM \"%1\"")
                                .arg(list))) {
        const QStringList f = row.split(' ');
        ASSERT_EQ(f.size(), 7) << row.toStdString();
        const int qty = f[1].toInt(), qtyCut = f[2].toInt();
        EXPECT_GE(qtyCut, 0) << list.toStdString() << " " << row.toStdString() << "\n"
                             << why.toStdString();
        EXPECT_LE(qtyCut, qty) << list.toStdString() << " " << row.toStdString() << "\n"
                               << why.toStdString();
        const QString rowKey = list + '|' + f[0];
        EXPECT_GE(qtyCut, cutBefore[rowKey])
            << list.toStdString() << " " << row.toStdString() << "\n"
            << why.toStdString();
        cutNow[rowKey] = qtyCut;
        const QString key = BookKey(list, f[3], f[4], f[5].toDouble(), f[6]);
        booked[key] += qtyCut;
        ordered[key] += qty;
        cut += qtyCut;
      }
    }
    cutBefore = cutNow;

    // The production records: one piece row for each piece booked, under its list.
    std::map<QString, int> recorded;
    int rackLoads = 0;  // sticks loaded from RACK1
    const QStringList tables =
        q("VRO_REPORT.MDB",
          "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%~%'");
    for (const QString& table : tables) {
      for (const QString& row :
           q("VRO_REPORT.MDB", QString("SELECT JOB_NAME, NAME, FINISH, LENGTH, BIN_INFO FROM "
                                       "\"%1\" WHERE BATCH = 0")
                                   .arg(table))) {
        const QStringList f = row.split(' ');
        ASSERT_EQ(f.size(), 5) << row.toStdString();
        ++recorded[BookKey(f[0], f[1], f[2], f[3].toDouble(), f[4])];
      }
      rackLoads +=
          number("VRO_REPORT.MDB",
                 QString("SELECT count(*) FROM \"%1\" WHERE BATCH = 1 AND \"ORDER\" = 'RACK1'")
                     .arg(table));
    }
    // Every piece cut is booked into a row it was cut for, unless the rows of its part,
    // length and bin were complete already (a pattern the operator ran again).
    int recordedPieces = 0;
    for (const auto& [key, n] : recorded) {
      recordedPieces += n;
      EXPECT_GE(n, booked[key]) << "records of " << key.toStdString() << "\n" << why.toStdString();
      if (n > booked[key])
        EXPECT_EQ(booked[key], ordered[key])
            << "cut but not booked while rows were open: " << key.toStdString() << "\n"
            << why.toStdString();
    }
    for (const auto& [key, n] : booked)
      EXPECT_GE(recorded[key], n) << "booked but not cut: " << key.toStdString() << "\n"
                                  << why.toStdString();

    // The counters count the same pieces, one cut each.
    for (const char* row : {"CURRENT", "TOTAL"}) {
      EXPECT_EQ(
          q("VRORPT.MDB", QString("SELECT coalesce(PIECES, 0), coalesce(CUTS, 0) FROM %1").arg(row))
              .join("")
              .toStdString(),
          QString("%1 %1").arg(recordedPieces).toStdString())
          << row << "\n"
          << why.toStdString();
      EXPECT_EQ(number("VRORPT.MDB", QString("SELECT coalesce(PATTERNS, 0) FROM %1").arg(row)),
                number("VRORPT.MDB", QString("SELECT coalesce(NO_STICKS, 0) FROM %1").arg(row)))
          << row << "\n"
          << why.toStdString();
    }

    // Tags: one for each piece cut and one for each drop filed since the last check.
    const QStringList labels = labelFiles();
    int pieceTags = 0, dropTags = 0;
    for (int i = labelsBefore; i < labels.size(); ++i) {
      if (t.read("labels/" + labels[i]).contains("DROP - "))
        ++dropTags;
      else
        ++pieceTags;
    }
    labelsBefore = labels.size();

    // The rack: a slot holds one drop at most; the slots filled since the last check are
    // the drops tagged.
    EXPECT_EQ(number("dropbins.mdb", "SELECT count(*) FROM RACK1 WHERE QTY > 1 OR QTY < 0"), 0)
        << why.toStdString();
    EXPECT_EQ(number("dropbins.mdb",
                     "SELECT count(*) FROM (SELECT BIN_NUMBER, SLOT FROM RACK1 GROUP BY "
                     "BIN_NUMBER, SLOT HAVING count(*) > 1)"),
              0);
    const std::set<QString> occupied = occupiedSlots();
    int filled = 0, emptied = 0;
    for (const QString& s : occupied) filled += occupiedBefore.count(s) == 0;
    for (const QString& s : occupiedBefore) emptied += occupied.count(s) == 0;
    EXPECT_EQ(filled, dropTags) << why.toStdString();
    // A drop leaves its slot only when a stick is loaded from the rack: the stick is taken at
    // the load and recorded once the operator has confirmed it, so one may be taken and not
    // recorded yet.
    dropsTaken += emptied;
    EXPECT_LE(dropsTaken, rackLoads + 1) << why.toStdString();
    occupiedBefore = occupied;
    piecesTagged += pieceTags;
    trace << QString("  books: %1 cut, %2 piece tags, %3 drop tags, %4 drops in the rack")
                 .arg(cut)
                 .arg(pieceTags)
                 .arg(dropTags)
                 .arg(occupied.size());
    // A piece is tagged before its cut: a stop may leave a tag of a piece not cut, or tag it
    // again when the run goes on, but no piece is cut untagged.
    EXPECT_GE(piecesTagged, recordedPieces) << why.toStdString();
    if (!steppedIn) EXPECT_EQ(pieceTags, recordedPieces - cutAtLastCheck) << why.toStdString();
    cutAtLastCheck = recordedPieces;
    steppedIn = false;
  }

  explicit RandomDay(quint32 seed) : rng(seed) {
    t.copyDemo();
    trace << QString("seed %1").arg(seed);
  }
  ~RandomDay() { CloseWindows(); }

  void day(int steps) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(MakeDemoRacks(st()));
    st().shell.params.OPTIMIZE = -1;
    Update_defaults(st());
    for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step) {
      switch (rng.bounded(10)) {
        case 0:
        case 1:
          importOrder();
          break;
        case 2:
          restartProgram();
          break;
        case 3:
          settings();
          break;
        case 4:
          goOn();
          break;
        default:
          cutPart();
          break;
      }
      ASSERT_NO_FATAL_FAILURE(checkBooks());
    }
    if (qEnvironmentVariableIsSet("RANDOM_DAY_TRACE"))
      std::fprintf(stderr, "%s\n", qPrintable(trace.join("\n")));
  }
};

// Seeded days of work; after every step the lists, the production records, the counters, the
// tags and the drop rack agree. RANDOM_DAY_SEEDS sets how many days (from RANDOM_DAY_FIRST_SEED),
// RANDOM_DAY_STEPS how many steps each; RANDOM_DAY_TRACE=1 prints each day's steps with its
// plans and lists, 2 the rail's steps too.
TEST(RandomDay, TheBooksAgreeAfterEveryStep) {
  const int first = envInt("RANDOM_DAY_FIRST_SEED", 1);
  const int seeds = envInt("RANDOM_DAY_SEEDS", 1);
  const int steps = envInt("RANDOM_DAY_STEPS", 15);
  for (int seed = first; seed < first + seeds && !HasFailure(); ++seed) {
    SCOPED_TRACE(seed);
    RandomDay today{quint32(seed)};
    today.day(steps);
  }
}

}  // namespace
