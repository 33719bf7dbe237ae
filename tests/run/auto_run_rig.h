#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "cutlists/cutlist_store.h"
#include "optimizer/drop_racks.h"
#include "platform/printer/raw_print.h"
#include "records/records_fixture.h"
#include "run/run_controls.h"
#include "run/run_engine.h"
#include "run/run_fixture.h"
#include "scripts/script_rig.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/station.h"

// One cut-list row of the production list.
struct ListRow {
  QString name = QStringLiteral("P1");
  float length = 0;
  QString bin;
  int qty = 1;
  QString finish = QStringLiteral("WHITE");
};

// A whole automatic run on the simulated serial machine in virtual time: rails from 10 to
// 150 in. at 1000 counts an inch with move scripts, 144 in. stock, kerf 0.125, trim 1, back-up
// distance 2, MIN_CUT_LENGTH 12; reporting, labels (captured) and drop tracking on; the record
// databases of a first start; the motion and status logs and the error log switched on.
struct AutoRunRig : ScriptRig {
  std::unique_ptr<RunEngine> engine;
  CapturingPrintSink* labels = nullptr;

  void setUpRun(int rails, qint16 dual, qint16 pusher) {
    homedSerial(rails);
    runMachine(st, rails, dual, pusher);
    st.shell.machineRecord.AUTOMATIC = 1;
    Parameters& p = st.shell.params;
    for (int a = 0; a < 4; ++a) {
      p.BACKUP_DISTANCE[a] = 2;
      st.optimizer.GROUP[a] = 1;
    }
    p.ENABLE_REPORTING = -1;
    p.PRINT_LABELS = 1;
    p.DROP_TRACKING = -1;
    for (int a = 0; a < rails; ++a) {
      const QString axis = a == 0 ? QStringLiteral("STOP") : QStringLiteral("STOP2");
      st.machine.AXIS_NAME[size_t(a)] = axis;
      script(QStringLiteral("move%1.scr").arg(a),
             {"MOVE ABSOLUTE " + axis + " TO VARIABLE: move_var1"});
    }
    // The saw stroke's own script: a rail goes on line only with it.
    script(QStringLiteral("Saw_Continue.scr"), {});
    for (const char* log : {"MOTION.LOG", "STATUS.LOG", "DEBUG.txt"}) t.write(log, "");
    Make_Record_Databases(t);
    auto sink = std::make_unique<CapturingPrintSink>();
    labels = sink.get();
    st.records.labelSink = std::move(sink);
    t.dialogs->always("QUANTITY CHANGE", msgbox::Ok);
    st.cutlists.JOB_NAME = QStringLiteral("JOB1");
    st.cutlists.CURRENT_LIST = st.cutlists.PRODUCTION_LIST = QStringLiteral("JOB1");
    st.cutlists.LIST_COMPLETED = 1;
  }

  // The production list JOB1.
  void writeList(const std::vector<ListRow>& rows) {
    Database db;
    ASSERT_TRUE(openCutlistDatabase(st, db));
    ASSERT_TRUE(makeCutlistTable(st, db, {QStringLiteral("JOB1"), false}));
    std::vector<CUTLIST_RECORD> records;
    for (const ListRow& row : rows) {
      CUTLIST_RECORD r;
      r.NAME = row.name;
      r.FINISH = row.finish;
      r.QTY = qint16(row.qty);
      r.LENGTH = row.length;
      r.BIN_INFO = row.bin;
      r.PATTERN_LENGTH = 144;
      records.push_back(r);
    }
    ASSERT_TRUE(appendCutlistRows(db, QStringLiteral("JOB1"), records));
  }

  // A rack RACK1 of `slotCount` empty slotCount that takes drops from 12 to 288 in., the rail's
  // storage rack.
  void dropRack(int rail, int slotCount) {
    QString name = QStringLiteral("RACK1");
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    if (!rackExists(db, name)) {
      db.close();
      QList<NewSlot> list;
      for (int s = 1; s <= slotCount; ++s) list << NewSlot{1, qint16(s)};
      ASSERT_EQ(Create_Rack_With_Slots(st, name, list, QStringLiteral("ALL")), "RACK1");
      ASSERT_TRUE(openDropBinsDatabase(st, db));
      ASSERT_TRUE(db.exec("UPDATE RACK1 SET Min_Size = 12, Max_Size = 288, Preference = 1"));
    }
    st.optimizer.drops.rail[size_t(rail)].List2.fill({name});
  }

  // Starts the run as the operator does: every rail with a plan on line, then START.
  void startRun(int rails) {
    engine = std::make_unique<RunEngine>(st);
    for (int r = 0; r < rails; ++r) {
      st.run.RAIL_STEP[size_t(r)] = STEP_LOAD;
      st.run.RAIL_ONLINE[size_t(r)] = -1;
    }
    for (int a = 0; a < 4; ++a) st.machine.AXIS_HALT[size_t(a)] = 0;
    st.run.tmrProcessEngineOPT = true;
  }

  // Ticks every 200 ms of virtual time until every rail has emptied the machine, at most
  // `maxTicks` ticks; the number of ticks taken. On a DUAL machine the operator presses ON
  // LINE of every rail that has gone off line after its load move.
  int runToEnd(int rails, int maxTicks = 600) {
    for (int n = 1; n <= maxTicks; ++n) {
      engine->tmrProcessEngineOPT_Timer();
      Delay(st.clock(), 0.2);
      for (int r = 0; r < rails && st.shell.machineRecord.DUAL != 0; ++r)
        if (st.run.RAIL_ONLINE[size_t(r)] == 0 && st.run.RAIL_STEP[size_t(r)] == STEP_CHECK_LOAD)
          sscmdDriveReady_Click(st, r);
      bool done = true;
      for (int r = 0; r < rails; ++r)
        done = done && st.run.RAIL_ONLINE[size_t(r)] == 0 &&
               st.run.rail[size_t(r)].txtSTATUS == "EMPTY MACHINE --PATTERN Complete";
      if (done) return n;
    }
    return -1;
  }

  // The texts of a log's lines ("date-time->text").
  QStringList logTexts(const QString& log) {
    QStringList out;
    for (const QString& line : QString::fromLatin1(t.read(log)).split("\r\n", Qt::SkipEmptyParts))
      out << line.section("->", 1);
    return out;
  }
  // The run's lines of the motion log: scripts, load and cut positions, strokes; lines that
  // end with encoder counts are shown without them.
  QStringList runTrace() {
    static const QStringList counted{"LOAD COMPLETE - ", "------TRIM CUT -----", "TRIM COMPLETE -",
                                     "CUT START - ", "CUT COMPLETE -"};
    static const QStringList kept{"Dual=", "LOAD MACHINE - ", "LOAD MOVE 0 -", "P4 - Axis",
                                  "P=4 ",  "TRIM MOVE0",      "Clear 3"};
    QStringList out;
    for (const QString& text : logTexts("MOTION.LOG")) {
      bool done = false;
      for (const QString& c : counted)
        if (text.startsWith(c)) {
          out << c.trimmed();
          done = true;
        }
      if (done) continue;
      if (text.startsWith("ML =")) {
        out << text.section("  ", 0, 0);
        continue;
      }
      for (const QString& k : kept)
        if (text.startsWith(k)) out << text;
      if (text.endsWith(".scr", Qt::CaseInsensitive)) out << text;
    }
    return out;
  }

  QList<QVariantMap> rows(const QString& database, const QString& sql) {
    QList<QVariantMap> out;
    Database db;
    if (!db.open(t.path(database))) return out;
    auto q = db.select(sql);
    while (q && q->next()) {
      QVariantMap row;
      for (int i = 0; i < q->record().count(); ++i) row[q->record().fieldName(i)] = q->value(i);
      out << row;
    }
    return out;
  }
  // One text per row: the named columns joined by " ".
  QStringList texts(const QString& database, const QString& sql) {
    return Query_Texts(t.path(database), sql);
  }
  QString labelText(int i) const { return QString::fromLatin1(labels->jobs.at(size_t(i)).bytes); }
  int labelCount() const { return int(labels->jobs.size()); }
};
