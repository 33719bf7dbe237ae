#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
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
#include "optimizer/drop_racks.h"
#include "platform/db/database.h"
#include "platform/ports/sim_machine.h"
#include "records/records_fixture.h"
#include "run/frm_optimize.h"
#include "run/rail_steps.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "services/dialogs.h"
#include "shell/parameter_files.h"

namespace {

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

// A plant's day on a copy of the demo station (one pusher rail, or two rails), chosen by a
// seed: order files imported into lists, parts selected and planned (the list's own patterns,
// or the optimizer on mill stock and on the drops of a rack), runs stopped and put on line
// again, patterns and pieces stepped over or back, a drop's length changed, the emergency
// stop pressed inside a move, runs left half done, the program started anew. After every step
// the station's books must agree.
struct RandomDay {
  TestStation t;
  QRandomGenerator rng;
  int rails = 1;         // the machine's: 1 (a pusher) or 2
  bool listRun = false;  // a machine without pusher: START runs the plan paced by the operator
  int nextOrder = 9001;
  QStringList trace;  // what the day did, for the failure message

  // What the books held after the last check.
  std::map<QString, int> cutBefore;  // list|rowid -> QTY_CUT
  QSet<QString> labelsSeen;          // tag files (one folder for both rails' printers)
  std::set<QString> occupiedBefore;  // RACK1 slots: bin|slot|part|finish|length
  int dropsTaken = 0;                // RACK1 slots emptied
  int rackUsesBefore = 0;            // sticks loaded from RACK1 or discarded
  int piecesTagged = 0;
  int cutAtLastCheck = 0;  // pieces recorded
  bool steppedIn = false;  // the operator stopped or left a run since the last check

  Station& st() { return *t; }

  void start() {
    ASSERT_TRUE(StartTheProgram(t));
    Station& s = st();
    t.dialogs->always("INSERT EXTENSION JIG", msgbox::Ok);
    t.dialogs->always("Place ", msgbox::Ok);
    t.dialogs->always("LIST COMPLETED", msgbox::Ok);
    // The emergency stop's dialog inside a move: the operator releases the stop, then goes
    // on (Retry) or gives the move up (Cancel).
    t.dialogs->onAsk = [this](const DialogRequest& r) {
      // Change Length of a drop: the drop is discarded and the rail gets a mill length, or the
      // operator thinks better of it.
      if (r.text == "ENTER NEW MILL LENGTH") {
        const QString mill = QString::number(st().shell.params.MAT_STOCK_SIZE[0]);
        const bool typed = rng.bounded(3) != 0;
        trace << "  new length: " + (typed ? mill : "Cancel");
        t.dialogs->expect(r.text, typed ? msgbox::Ok : msgbox::Cancel, typed ? mill : QString());
        return;
      }
      if (!r.text.contains("STOP PRESSED") && !r.text.contains("STOP ACTIVATED")) return;
      if (SimMachine* sim = st().machine.simulation) sim->setEstop(false);
      const bool retry = (r.buttons & 0xf) == msgbox::RetryCancel && rng.bounded(2) == 0;
      trace << QString("  \"%1\": %2").arg(r.text, retry ? "Retry" : "Cancel");
      t.dialogs->expect(r.text, retry ? msgbox::Retry : msgbox::Cancel);
    };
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

  bool railEmptied(int r) {
    return st().run.RAIL_ONLINE[size_t(r)] == 0 &&
           st().run.rail[size_t(r)].txtSTATUS == "EMPTY MACHINE --PATTERN Complete";
  }
  // A rail with a plan it has not cut to its end.
  bool railBusy(int r) { return st().run.rail[size_t(r)].LST_OPT.count() > 0 && !railEmptied(r); }

  // ON LINE of every rail with work that is off line; on two rails START as well.
  void onLine(frmOPTIMIZE* screen) {
    for (int r = 0; r < rails; ++r)
      if (st().run.RAIL_ONLINE[size_t(r)] == 0 && railBusy(r))
        click(screen->rail(r).sscmdDriveReady);
    if (rails > 1 && !st().run.tmrProcessEngineOPT)
      screen->findChild<QPushButton*>("sscmdStartEngine")->click();
  }

  // The part selection's SELECT PART, with or without the racks' drops; CANCEL when it stays
  // open (nothing left for the rail).
  void selectPart(QWidget* selection) {
    for (int down = int(rng.bounded(3)); down > 0; --down)
      selection->findChild<QPushButton*>("cmdDOWN")->click();
    auto* drops = selection->findChild<QCheckBox*>("UseDrops");
    if (drops->isVisible()) drops->setChecked(rng.bounded(2) == 0);
    // Now and then the drops are used up first (a cannibalize run).
    auto* cannibalize = selection->findChild<QCheckBox*>("chkCanibalize");
    cannibalize->setChecked(drops->isChecked() && rng.bounded(4) == 0);
    auto* part = selection->findChild<QListWidget*>("lstRUN_NAME")->currentItem();
    auto* finish = selection->findChild<QListWidget*>("lstRUN_FINISH")->currentItem();
    trace << QString("  select %1 %2, drops %3, cannibalize %4, rail %5")
                 .arg(part ? part->text() : QString(), finish ? finish->text() : QString())
                 .arg(drops->isChecked())
                 .arg(cannibalize->isChecked())
                 .arg(selection->findChild<QCheckBox*>("chkRail2")->isChecked() ? 2 : 1);
    const int rail = selection->findChild<QCheckBox*>("chkRail2")->isChecked() ? 1 : 0;
    selection->findChild<QPushButton*>("sscmdSELECT_PART")->click();
    if (QWidget* left = OpenWindow("LIST_SELECT")) {
      trace << "  nothing to select";
      left->findChild<QPushButton*>("sscmdCANCEL")->click();
      return;
    }
    checkPlannedDrops(rail);
  }

  // The rails run for up to `ticks` ticks, with the operator stepping in now and then.
  void run(frmOPTIMIZE* screen, int ticks) {
    if (!railBusy(0) && (rails == 1 || !railBusy(1))) return;
    if (listRun) {
      runList(screen);
      return;
    }
    onLine(screen);
    for (int n = 0; n < ticks; ++n) {
      tick(screen);
      if (qEnvironmentVariableIntValue("RANDOM_DAY_TRACE") == 2) {
        QString now = "    tick:";
        for (int r = 0; r < rails; ++r)
          now += QString(" | online %1 step %2 timer %3 halt %4 status %5")
                     .arg(st().run.RAIL_ONLINE[size_t(r)])
                     .arg(st().run.RAIL_STEP[size_t(r)])
                     .arg(st().run.tmrProcessEngineOPT)
                     .arg(st().machine.AXIS_HALT[size_t(r)])
                     .arg(st().run.rail[size_t(r)].txtSTATUS);
        if (trace.last() != now) trace << now;
      }
      if (QWidget* selection = OpenWindow("LIST_SELECT")) {
        if (rails == 1) return;  // the part is cut: the selection offers the next one
        selectPart(selection);
        screen = production();
        if (!screen) return;
        onLine(screen);
      }
      if (!production()) return;
      if (rails > 1)  // a two-rail machine waits for ON LINE after every load
        for (int r = 0; r < rails; ++r)
          if (st().run.RAIL_ONLINE[size_t(r)] == 0 &&
              st().run.RAIL_STEP[size_t(r)] == STEP_CHECK_LOAD)
            sscmdDriveReady_Click(st(), r);
      bool busy = false;
      for (int r = 0; r < rails; ++r) busy = busy || railBusy(r);
      if (!busy) return;
      if (rng.bounded(60) != 0) continue;
      steppedIn = true;
      if (rng.bounded(4) == 0) {
        emergencyStop(screen);
        continue;
      }
      const int r = railBusy(0) ? (rails > 1 && railBusy(1) ? int(rng.bounded(2)) : 0) : 1;
      screen->findChild<QPushButton*>("SSCommand8")->click();  // STOP
      const RailPanel& panel = screen->rail(r);
      switch (rng.bounded(7)) {
        case 0:
          trace << "stop";
          break;
        case 1:
          trace << QString("stop, next pattern of rail %1").arg(r + 1);
          panel.SSCommand1->click();
          break;
        case 2:
          trace << QString("stop, previous pattern of rail %1").arg(r + 1);
          panel.SSCommand4->click();
          break;
        case 3:
          trace << QString("stop, next piece of rail %1").arg(r + 1);
          panel.SSCommand6->click();
          break;
        case 4:
          trace << QString("stop, previous piece of rail %1").arg(r + 1);
          panel.SSCommand5->click();
          break;
        case 5:
          trace << QString("stop, change length of rail %1").arg(r + 1);
          panel.sscmdSKIP->click();
          break;
        default:  // the run left half done
          trace << "leave";
          return;
      }
      for (int i = 0; i < 3; ++i) tick(screen);
      onLine(screen);
    }
  }

  // START runs the rail's plan in one call, which lets window events run while it waits for
  // the machine: now and then the operator presses START again somewhere in there, which
  // stops the run, and later START once more, which goes on where it stopped.
  void runList(frmOPTIMIZE* screen) {
    QPushButton* start = screen->findChild<QPushButton*>("sscmdStartEngine");
    for (int round = 0; round < 5 && railBusy(0) && production(); ++round) {
      QTimer stop;
      int waits = rng.bounded(2) == 0 ? -1 : int(rng.bounded(400));
      QObject::connect(&stop, &QTimer::timeout, [&] {
        if (waits-- != 0 || !st().run.NOTCHER_RUNNING) return;
        steppedIn = true;
        trace << "START during the run";
        start->click();
      });
      stop.start(0);
      start->click();
      stop.stop();
      if (waits >= 0) break;  // the run came to its end first
    }
  }

  // The emergency stop pressed at some moment of the next ticks (inside a move, a stroke or a
  // booking), released after a while; the operator puts the rails on line again.
  void emergencyStop(frmOPTIMIZE* screen) {
    SimMachine* sim = st().machine.simulation;
    if (!sim) return;
    trace << "emergency stop";
    sim->pressEstopAt(t.clock->elapsedMs() + qint64(rng.bounded(3000)));
    for (int i = 0; i < 20; ++i) tick(screen);
    sim->setEstop(false);
    for (int i = 0; i < 3; ++i) tick(screen);
    onLine(screen);
  }

  // GO on an open list, a part of it selected for each rail and run.
  void cutPart() {
    const QString list = openList();
    if (list.isEmpty()) return importOrder();
    trace << "GO " + list;
    if (!NGO(st(), list)) {
      trace << "  refused";
      return;
    }
    QWidget* selection = OpenWindow("LIST_SELECT");
    if (!selection) {
      trace << "  no selection";
      return;
    }
    selectPart(selection);
    frmOPTIMIZE* screen = production();
    ASSERT_TRUE(screen);
    if (rails > 1 && !railBusy(1)) {
      screen->refresh();
      if (screen->rail(1).SSCommand3->isVisible()) {
        screen->rail(1).SSCommand3->click();
        if (QWidget* second = OpenWindow("LIST_SELECT")) selectPart(second);
      }
      screen = production();
      ASSERT_TRUE(screen);
    }
    if (qEnvironmentVariableIsSet("RANDOM_DAY_TRACE")) {
      for (const char* plan : {"FINAL_LIST0", "FINAL_LIST1"})
        trace << QString("  %1: ").arg(plan) +
                     q("cutlist.mdb",
                       QString("SELECT PATTERN, LENGTH, QTY, BIN_INFO FROM %1").arg(plan))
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
    run(screen, shortRun ? int(rng.bounded(200)) : 3000 * rails);
    if (qEnvironmentVariableIsSet("RANDOM_DAY_TRACE"))
      for (int r = 0; r < rails; ++r)
        trace << QString("  rail %1: online %2, step %3, status %4, bar %5")
                     .arg(r + 1)
                     .arg(st().run.RAIL_ONLINE[size_t(r)])
                     .arg(st().run.RAIL_STEP[size_t(r)])
                     .arg(st().run.rail[size_t(r)].txtSTATUS, st().run.StatusBar);
  }

  // A run left half done goes on from the production screen.
  void goOn() {
    frmOPTIMIZE* screen = production();
    if (!screen || (!railBusy(0) && (rails == 1 || !railBusy(1)))) return;
    trace << "on line";
    steppedIn = true;  // the piece the run was left at may be tagged again
    run(screen, 3000 * rails);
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
  void checkPlannedDrops(int rail) {
    const RailWork& w = st().run.rail[size_t(rail)];
    std::multiset<QString> planned, held;
    for (int i = 0; i < w.lst_BinName.count(); ++i)
      if (w.lst_BinName.items[i] == "RACK1")
        planned.insert(QString::number(w.lstStartSize.items.value(i).toDouble(), 'f', 1));
    const QString part = st().shell.params.CUR_PART_NAME[size_t(rail)];
    for (const QString& length :
         q("dropbins.mdb", QString("SELECT round(LENGTH, 1) FROM RACK1 WHERE QTY > 0 AND NAME = "
                                   "'%1' AND FINISH = '%2'")
                               .arg(part, w.lst_FINISH.first())))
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
    int rackLoads = 0;   // sticks loaded from RACK1
    int stockLoads = 0;  // sticks loaded from the stock rack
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
      stockLoads +=
          number("VRO_REPORT.MDB",
                 QString("SELECT count(*) FROM \"%1\" WHERE BATCH = 1 AND \"ORDER\" = 'STOCK'")
                     .arg(table));
      rackLoads +=
          number("VRO_REPORT.MDB",
                 QString("SELECT count(*) FROM \"%1\" WHERE BATCH = 1 AND \"ORDER\" = 'RACK1'")
                     .arg(table));
    }
    // Every piece cut is booked into a row it was cut for, unless the rows of its part,
    // length and bin were complete already (a pattern the operator ran again). The
    // operator-paced list run keeps no production records: its pieces are those booked.
    int recordedPieces = 0;
    if (listRun) {
      recordedPieces = cut;
      booked.clear();
    }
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

    // The counters count the same pieces, one cut each; a two-rail machine counts rail 1 in
    // CURRENT and rail 2 in TOTAL.
    int counted = 0;
    for (const char* row : {"CURRENT", "TOTAL"}) {
      const QStringList c =
          q("VRORPT.MDB",
            QString("SELECT coalesce(PIECES, 0), coalesce(CUTS, 0), coalesce(PATTERNS, 0), "
                    "coalesce(NO_STICKS, 0) FROM %1")
                .arg(row))
              .value(0)
              .split(' ');
      ASSERT_EQ(c.size(), 4) << row;
      EXPECT_EQ(c[0], c[1]) << row << " pieces and cuts\n" << why.toStdString();
      if (!listRun)  // the list run counts patterns by the piece
        EXPECT_EQ(c[2], c[3]) << row << " patterns and sticks\n" << why.toStdString();
      if (rails == 1) EXPECT_EQ(c[0].toInt(), recordedPieces) << row << "\n" << why.toStdString();
      counted += c[0].toInt();
    }
    if (rails > 1) EXPECT_EQ(counted, recordedPieces) << why.toStdString();

    // Tags: one for each piece cut and one for each drop filed since the last check.
    const QStringList labels = labelFiles();
    int pieceTags = 0, dropTags = 0;
    for (const QString& label : labels) {
      if (labelsSeen.contains(label)) continue;
      labelsSeen.insert(label);
      if (t.read("labels/" + label).contains("DROP - ")) {
        ++dropTags;
        if (qEnvironmentVariableIsSet("RANDOM_DAY_TRACE"))
          trace << "  drop tag " + label + ": " +
                       QString::fromLatin1(t.read("labels/" + label)).simplified();
      } else {
        ++pieceTags;
      }
    }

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
    // A drop leaves its slot only when a stick is loaded from the rack or discarded: the stick
    // is taken at the load and recorded once the operator has confirmed it, so one may be
    // taken and not recorded yet.
    dropsTaken += emptied;
    const int discarded =
        number("VRO_REPORT.MDB", "SELECT count(*) FROM OPTIMIZATION WHERE \"ORDER\" = 'DISCARD'");
    const int rackUses = rackLoads + discarded;
    EXPECT_LE(dropsTaken, rackUses + 1) << why.toStdString();
    // On two rails one rail's next plan may take a drop the other filed meanwhile.
    if (rails == 1) {
      EXPECT_EQ(filled, dropTags) << why.toStdString();
    } else {
      EXPECT_GE(dropTags, filled) << why.toStdString();
      EXPECT_LE(dropTags, filled + rackUses - rackUsesBefore + 1) << why.toStdString();
    }
    rackUsesBefore = rackUses;
    // The same for the mill lengths of the stock rack (50 sticks of each profile).
    EXPECT_LE(250 - number("dropbins.mdb", "SELECT sum(QTY) FROM STOCK"), stockLoads + 1)
        << why.toStdString();
    occupiedBefore = occupied;
    piecesTagged += pieceTags;
    trace << QString("  books: %1 cut, %2 piece tags, %3 drop tags, %4 drops in the rack")
                 .arg(cut)
                 .arg(pieceTags)
                 .arg(dropTags)
                 .arg(occupied.size());
    // A piece is tagged before its cut: a stop may leave a tag of a piece not cut, or tag it
    // again when the run goes on, but no piece is cut untagged.
    if (!listRun) EXPECT_GE(piecesTagged, recordedPieces) << why.toStdString();
    if (!steppedIn && !listRun)
      EXPECT_EQ(pieceTags, recordedPieces - cutAtLastCheck) << why.toStdString();
    cutAtLastCheck = recordedPieces;
    steppedIn = false;
  }

  RandomDay(quint32 seed, int railCount, bool operatorPaced)
      : rng(seed), rails(railCount), listRun(operatorPaced) {
    t.copyDemo();
    if (rails > 1) MakeTwoRailStation(t);
    if (listRun) SetMachineRecordWords(t, {{12, 0} /* Pusher */});
    trace << QString("seed %1").arg(seed);
  }
  ~RandomDay() { CloseWindows(); }

  void day(int steps) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(MakeDemoRacks(st()));
    // A small rack now and then, so that it fills up and drops are discarded.
    if (rng.bounded(2) == 0) {
      const int slotCount = 2 + int(rng.bounded(6));
      trace << QString("RACK1 of %1 slots").arg(slotCount);
      Database db;
      ASSERT_TRUE(openDropBinsDatabase(st(), db));
      ASSERT_TRUE(db.exec("DELETE FROM RACK1 WHERE SLOT > ?", {slotCount}));
    }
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
struct Line {
  const char* name;
  int rails;
  bool listRun;
};
struct RandomDays : ::testing::TestWithParam<Line> {};

TEST_P(RandomDays, TheBooksAgreeAfterEveryStep) {
  const int first = Env_Int("RANDOM_DAY_FIRST_SEED", 1);
  const int seeds = Env_Int("RANDOM_DAY_SEEDS", 1);
  const int steps = Env_Int("RANDOM_DAY_STEPS", 12);
  for (int seed = first; seed < first + seeds && !HasFailure(); ++seed) {
    SCOPED_TRACE(seed);
    RandomDay today{quint32(seed), GetParam().rails, GetParam().listRun};
    today.day(steps);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, RandomDays,
                         ::testing::Values(Line{"Pusher", 1, false}, Line{"TwoRails", 2, false},
                                           Line{"OperatorPaced", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
