#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

#include "cutlists/cutlist_store.h"
#include "machine/motion_fixture.h"
#include "platform/db/database.h"
#include "run/pattern_cursor.h"
#include "run/rail_plan.h"
#include "run/run_controls.h"
#include "run/run_state.h"

// The operator pressing STOP in the middle of a step: from its making on, every turn of the
// event loop (every wait of the step) is watched, and STOP is pressed once, at the first turn
// where `when` holds.
class StopWhen {
 public:
  StopWhen(Station& st, std::function<bool()> when) {
    watch_.setInterval(0);
    QObject::connect(&watch_, &QTimer::timeout, [this, &st, when = std::move(when)] {
      if (!when()) return;
      watch_.stop();
      SSCommand8_Click(st);
    });
    watch_.start();
  }
  // Whether STOP was pressed.
  bool pressed() const { return !watch_.isActive(); }

 private:
  QTimer watch_;
};

// One piece of a plan table (FINAL_LIST0 / FINAL_LIST1), in the cut-list row layout.
struct PlanPiece {
  int pattern = 1;
  float length = 0;
  int qty = 1;
  QString bin = QStringLiteral("B1");
  QString remarks = QString();
  float patternLength = 144;
  QString name = QStringLiteral("P1");
  QString finish = QStringLiteral("WHITE");
  int machine = 1;
};

// Writes a plan table into the station's list database, replacing it.
inline void writePlan(Station& st, const QString& table, const std::vector<PlanPiece>& pieces) {
  Database db;
  ASSERT_TRUE(openCutlistDatabase(st, db));
  if (db.tableExists(table)) ASSERT_TRUE(db.dropTable(table));
  ASSERT_TRUE(makeCutlistTable(st, db, {table, false}));
  std::vector<CUTLIST_RECORD> rows;
  for (const PlanPiece& p : pieces) {
    CUTLIST_RECORD r;
    r.NAME = p.name;
    r.FINISH = p.finish;
    r.QTY = qint16(p.qty);
    r.LENGTH = p.length;
    r.BIN_INFO = p.bin;
    r.ORDER = QStringLiteral("ORD") + QString::number(p.pattern);
    r.MACHINE = qint16(p.machine);
    r.REMARKS = p.remarks;
    r.PATTERN = qint16(p.pattern);
    r.PATTERN_LENGTH = p.patternLength;
    rows.push_back(r);
  }
  ASSERT_TRUE(appendCutlistRows(db, table, rows));
}

// The lengths of the rail's current pattern, and its current piece.
inline QStringList pieces(const Station& st, int rail) {
  return st.run.rail[rail].LST_OPT.items;
}
inline QString currentPiece(const Station& st, int rail) {
  return st.run.rail[rail].LST_OPT.selected();
}

// A station whose machine settings suit the run: 144 in. mill stock, kerf 0.125, trim 1,
// rails from 10 to 150 in., and the optimizer's plans.
inline void runSettings(Station& st) {
  Parameters& p = st.shell.params;
  for (int a = 0; a < 4; ++a) {
    p.MAT_STOCK_SIZE[a] = 144;
    p.MAT_SAW_KERF[a] = 0.125f;
    p.MAT_TRIM[a] = 1;
    p.MINDIM[a] = 10;
    p.MAXDIM[a] = 150;
    p.MIN_CUT_LENGTH[a] = 12;
    p.CUR_PART_NAME[a] = QStringLiteral("P1");
  }
  p.OPTIMIZE = -1;
  st.shell.machineRecord.Max_Axis = 1;
}

// The run's settings on a machine of `rails` rails, DUAL and Pusher as given.
inline void runMachine(Station& st, int rails, qint16 dual, qint16 pusher) {
  runSettings(st);
  MACHINE_RECORD& m = st.shell.machineRecord;
  m.Max_Axis = qint16(rails);
  m.DUAL = dual;
  m.Pusher = pusher;
}
