#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>

#include "manual/manual_engine.h"
#include "run/rail_steps.h"
#include "scripts/script_rig.h"
#include "services/station.h"

// The single-position screen's state on the simulated serial machine in virtual time: heads
// from 10 to 150 in. at 1000 counts an inch with move scripts, 144 in. mill stock, kerf 0.125,
// trim 1, MIN_CUT_LENGTH 12, no back-up distance, no eye-to-saw distance. The motion log is
// on, so the scripts run are listed there by name.
struct ManualRig : ScriptRig {
  std::unique_ptr<ManualEngine> engine;

  // A machine of `heads` heads, DUAL and Pusher as given, AUTO.
  void machine(int heads, qint16 dual, qint16 pusher) {
    homedSerial(heads);
    MACHINE_RECORD& m = st.shell.machineRecord;
    m.Max_Axis = qint16(heads);
    m.DUAL = dual;
    m.Pusher = pusher;
    m.AUTOMATIC = 1;
    m.Fabricate = 0;
    Parameters& p = st.shell.params;
    for (int a = 0; a < 4; ++a) {
      p.MAT_STOCK_SIZE[a] = 144;
      p.MAT_SAW_KERF[a] = 0.125f;
      p.MAT_TRIM[a] = 1;
      p.MIN_CUT_LENGTH[a] = 12;
      p.CUR_PART_NAME[a] = QStringLiteral("P1");
    }
    for (int a = 0; a < heads; ++a) {
      const QString axis = a == 0 ? QStringLiteral("STOP") : QStringLiteral("STOP2");
      st.machine.AXIS_NAME[size_t(a)] = axis;
      script(QStringLiteral("move%1.scr").arg(a),
             {"MOVE ABSOLUTE " + axis + " TO VARIABLE: move_var1"});
    }
    t.write("MOTION.LOG", "");
    for (ManualHead& h : st.manual.head) {
      h.Text2 = QStringLiteral("144");
      h.Pos = QStringLiteral("40");
      h.Text7 = QStringLiteral("2");
    }
    engine = std::make_unique<ManualEngine>(st);
    st.manual.tmrProcessEngine = true;
  }
  void online(int h, qint16 step) {
    st.run.RAIL_ONLINE[size_t(h)] = -1;
    st.run.RAIL_STEP[size_t(h)] = step;
    st.machine.AXIS_HALT[size_t(h)] = 0;
  }
  void tick() { engine->tmrProcessEngine_Timer(); }
  qint16 step(int h = 0) const { return st.run.RAIL_STEP[size_t(h)]; }
  float target(int h = 0) const { return st.machine.AXIS_TARGET[size_t(h)]; }
  // The position of head h in inches.
  double position(int h = 0) { return 10 + std::abs(count(qint16(h))) / 1000.0; }

  // The names of the scripts run since the last call, in order (the motion log's lines that
  // name a script file).
  QStringList scripts() {
    QStringList out;
    const QStringList lines = QString::fromLatin1(t.read("MOTION.LOG")).split("\r\n");
    for (int i = seen_; i < lines.size(); ++i) {
      const QString text = lines[i].section("->", 1);
      if (text.endsWith(".scr", Qt::CaseInsensitive)) out << text;
    }
    seen_ = int(lines.size()) - 1;
    return out;
  }

 private:
  int seen_ = 0;
};
