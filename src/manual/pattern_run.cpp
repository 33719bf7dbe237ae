#include "manual/pattern_run.h"

#include <algorithm>
#include <cmath>

#include "machine/isa_board.h"
#include "machine/machine_io.h"
#include "records/counters.h"
#include "scripts/runners.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/station.h"
#include "shell/builds.h"

QString Repeat_Field_Text(const QString& typed) {
  if (typed.trimmed().isEmpty()) return QStringLiteral("1");
  const double v = Val(typed);
  if (v < 1) return QStringLiteral("1");
  if (v > 999) return QStringLiteral("999");
  return PlainForm(v);
}

QString Position_Box_Text(const QString& typed) {
  const double v = Val(typed);
  return Format(v < 0 ? 0 : v, QStringLiteral("###.00#"));
}

void PatternPanel::setRepeat(const QString& text) {
  repeat_ = Repeat_Field_Text(text);
  notify();
}

void PatternPanel::setPos(const QString& text) {
  pos_ = Position_Box_Text(text);
  notify();
}

void PatternPanel::select(int line) {
  selected = line;
  notify();
}

void PatternPanel::setStatus(const QString& text) {
  status = text;
  notify();
}

void PatternMachine::script(const QString& name, qint16 rail) {
  READ_SCRIPT(st_, name, rail);
}
void PatternMachine::home(qint16 axis) {
  READ_HOME(st_, axis);
}
void PatternMachine::axisOff() {
  AXIS_OFF(st_);
}
qint32 PatternMachine::encoder(qint16 axis) {
  return Read_ENCODER(st_, axis).value_or(0);
}
void PatternMachine::readInputs() {
  Read_Inputs(st_);
}
bool PatternMachine::emergencyStop() {
  return CHECK_FAULT(st_);
}
void PatternMachine::resetOverCurrent(qint16 axis) {
  RESET_CURRENT_SWITCH(st_, axis);
}

void Load_Pattern_List(PatternPanel& panel, const std::optional<PatternRow>& row) {
  panel.lines.clear();
  panel.selected = -1;
  if (row) panel.lines = Pattern_Lengths(*row);
  if (!panel.lines.isEmpty()) panel.selected = 0;
  panel.notify();
}

namespace {

// A number as the run writes it into its texts: up to 15 significant digits.
QString numberText(double v) {
  return QString::number(v, 'g', 15);
}

}  // namespace

PatternNotice Pattern_Notice(const QString& line, qint16 mfgNumber) {
  const QString text = line.trimmed();
  const bool site10 = mfgNumber == Build::Site10;
  if (text == QLatin1String("999"))
    return {site10 ? QStringLiteral("FLIP BOARD!\nVOLTEAR TABLA!") : QStringLiteral("FLIP BOARD!"),
            false};
  if (text == QLatin1String("888")) return {QStringLiteral("VERTICAL DADO!"), false};
  const QString n = numberText(Val(text) - 900);
  if (!site10) return {QStringLiteral("STOP DADO -- ") + n, true};
  return {QStringLiteral("STOP DADO -- ") + n + u'"' + u'\n' +
              QStringLiteral("\"DADO\" PARTIAL -- ") + n + u'"',
          true};
}

namespace {

class PatternRun {
 public:
  PatternRun(Station& st, PatternPanel& panel, PatternMachine& machine)
      : st_(st), p_(st.shell.params), panel_(panel), machine_(machine) {
    rail_ = qint16(qBound(0, int(st.optimizer.MATERIAL_AXIS), 3));
  }

  void start() {
    if (halt(rail_) == 0) return;  // a run is in progress
    halt(rail_) = 0;
    panel_.statusTimer = false;
    kept_ = RoundHalfEven(Val(panel_.repeat()));
    panel_.running = true;
    panel_.runRail = rail_;
    panel_.notify();
    if (st_.shell.machineRecord.Fabricate == 1)
      gridMode();
    else
      stopList();
    // A run ended by a stop that did not come from STOP (the emergency stop seen by the live
    // display, a move the machine refused, a script aborted) is over all the same: START
    // shows it and the live display goes on. The repeat field keeps what it counted.
    if (panel_.running) {
      panel_.running = false;
      panel_.statusTimer = true;
      panel_.notify();
    }
  }

 private:
  qint16& halt(int axis) { return st_.machine.AXIS_HALT[size_t(qBound(0, axis, 3))]; }
  int currentAxis() const { return qBound(0, int(st_.machine.CURRENT_AXIS), 3); }
  int materialAxis() const { return qBound(0, int(st_.optimizer.MATERIAL_AXIS), 3); }
  float& offsetCorrection() { return st_.shell.machineRecord.Offset_Correction; }
  QString lengthText(double v) {
    return Format(v * p_.UNIT_FACTOR, p_.LENGTH_FORMAT) + p_.UNIT_SUFFIX;
  }
  void count(qint16 index, int axis) { Update_REPORT_DATA(st_, 1, index, qint16(axis)); }
  void refresh() { screen_UPDATE2(st_, panel_, machine_); }
  void countDown() { panel_.setRepeat(PlainForm(Val(panel_.repeat()) - 1)); }

  void finish() {
    panel_.running = false;
    panel_.setRepeat(QString::number(kept_));
    panel_.statusTimer = true;
    panel_.notify();
  }

  // The notcher: every repetition is homed against the photo eye, notched at the
  // accumulated spacings and cut off on saw 2.
  void gridMode() {
    if (panel_.lines.isEmpty()) {
      // Nothing to cut: a zero-length piece would be cut at the saw.
      panel_.setStatus(QStringLiteral("Pattern has no Lengths.."));
      halt(rail_) = 1;
      return finish();
    }
    const int ca = currentAxis(), ma = materialAxis();
    const int n = kept_;
    offsetCorrection() = 0;
    machine_.home(rail_);
    st_.machine.AXIS_TARGET[size_t(ma)] = p_.EYE_TO_SAW[size_t(ca)] + 0.25f;
    machine_.script(QStringLiteral("cut2.scr"), qint16(ma));  // the front trim
    for (int rep = 1; rep <= n; ++rep) {
      if (halt(rail_) != 0) return;
      machine_.home(rail_);
      Delay(st_.clock(), 1);
      const float origin = p_.EYE_TO_NOTCH[size_t(ca)];
      offsetCorrection() = origin;
      float position = origin;
      for (int line = 1; line < panel_.lines.size(); ++line) {
        const float d = float(Val(panel_.lines[line])) / p_.UNIT_FACTOR;
        panel_.select(line);
        panel_.setPos(lengthText(position + d - offsetCorrection()));
        position += d;
        if (halt(rail_) != 0) return;
        refresh();
        panel_.setStatus(QStringLiteral("NOTCH AT ") + lengthText(position - offsetCorrection()));
        st_.machine.AXIS_TARGET[size_t(ma)] = position;
        machine_.script(QStringLiteral("notch.scr"), qint16(ma));
        machine_.axisOff();
        // A notch the stop ended may not have been made.
        if (halt(rail_) != 0) return;
        count(counter::Flips, ma);
      }
      // A pattern chosen while a notch was made has stopped the run and may have left the
      // list empty: there is no line 0 to cut to.
      if (panel_.lines.isEmpty()) return;
      const float length = float(Val(panel_.lines[0])) / p_.UNIT_FACTOR;
      panel_.select(0);
      panel_.setPos(lengthText(length));
      if (halt(rail_) != 0) return;
      position = length + p_.EYE_TO_SAW[size_t(ca)];
      offsetCorrection() = p_.EYE_TO_SAW[size_t(ca)];
      refresh();
      panel_.setStatus(QStringLiteral("CUTTING AT ") + lengthText(position - offsetCorrection()));
      position += p_.MAT_SAW_KERF[size_t(rail_)];
      offsetCorrection() = p_.MAT_SAW_KERF[size_t(rail_)];
      st_.machine.AXIS_TARGET[size_t(rail_)] = position;
      machine_.script(QStringLiteral("cut2.scr"), qint16(ma));
      machine_.axisOff();
      // A cut the stop ended may not have cut: the piece may still be on the bar.
      if (halt(rail_) != 0) return;
      // The cut and its piece are counted together.
      Update_REPORT_DATA(
          st_, {{1, counter::Cuts, qint16(ma), {}}, {1, counter::Pieces, qint16(ma), {}}});
      countDown();
    }
    halt(rail_) = 1;
    panel_.setStatus(QStringLiteral("PATTERN COMPLETE"));
    finish();
  }

  // Moves the stop to AXIS_TARGET of the current axis, waits for the operator's cut and
  // backs up. False when the run ends here.
  bool moveAndCut() {
    const int ca = currentAxis(), ma = materialAxis();
    panel_.setStatus(QStringLiteral("Moving to Position -- ") +
                     SingleText(st_.machine.AXIS_TARGET[size_t(ca)]));
    machine_.script(QStringLiteral("MOVE.scr"), 0);
    if (halt(rail_) != 0) return false;
    panel_.setStatus(QStringLiteral("Cut Part -- Press CONTINUE Button!"));
    machine_.script(QStringLiteral("Continue.scr"), rail_);
    // A CONTINUE wait that the stop ended cut nothing.
    lastCut_ = halt(rail_) != 1;
    if (lastCut_) count(counter::Cuts, ma);
    if (halt(rail_) == 0) refresh();
    const float backup = p_.BACKUP_DISTANCE[size_t(rail_)];
    if (backup != 0) {
      panel_.setStatus(QStringLiteral("Backing Up -- Press Continue Button"));
      // A rail without counts per inch (0 in vro2.ini) stands at its minimum position, as
      // on the manual screen, rather than at an infinite or NaN target.
      const float stepinch = p_.STEPINCH[size_t(rail_)];
      // The serial drives count a FORWARD rail downward: the distance is the count's size.
      const float travelled =
          stepinch != 0 ? std::abs(float(machine_.encoder(rail_)) / stepinch) : 0.0f;
      // Position, back-up distance and limit are inches on a metric station too.
      const float last = travelled + p_.MINDIM[size_t(rail_)];
      st_.machine.AXIS_TARGET[size_t(ca)] = std::min(last + backup, p_.MAXDIM[size_t(ca)]);
      machine_.script(QStringLiteral("backup.scr"), rail_);
      machine_.script(QStringLiteral("Continue.scr"), rail_);
      panel_.setStatus(QString());
    }
    return true;
  }

  // A notice code: the notice, then the stop goes to the next line's value as it stands.
  // False when the run ends here.
  bool notice(int& j) {
    const int ca = currentAxis();
    const PatternNotice note = Pattern_Notice(panel_.lines[j], st_.shell.machineRecord.Mfg_Number);
    if (note.modal) {
      panel_.notice = note.text;
      panel_.notify();
      DialogRequest request{
          QStringLiteral("frmFLIP"), note.text, QStringLiteral("FLIP "), msgbox::OkOnly, {}};
      st_.dialogs().ask(request);
    } else {
      if (halt(ca) != 0) return false;
      panel_.notice = note.text;
      panel_.notify();
      Delay(st_.clock(), 0.5);
      panel_.notice.clear();
      panel_.notify();
    }
    ++j;
    const bool lineFollows = j < panel_.lines.size();
    if (lineFollows) {
      // The line after a code is taken as it stands: no unit, offset or correction.
      panel_.select(j);
      panel_.setPos(panel_.lines[j]);
      st_.machine.AXIS_TARGET[size_t(ca)] = float(Val(panel_.lines[j]));
    }
    Delay(st_.clock(), 1);
    count(counter::Flips, ca);
    panel_.notice.clear();
    panel_.notify();
    // A code on the last line ends the repetition with its notice: there is no length left to
    // move to, and no cut to count.
    return lineFollows ? moveAndCut() : true;
  }

  // Every other machine: the stop moves to each length in turn and the operator cuts.
  void stopList() {
    if (panel_.lines.isEmpty()) {
      panel_.setStatus(QStringLiteral("Pattern has no Lengths.."));
      halt(rail_) = 1;
      return finish();
    }
    const int n = Process_Layout(st_) ? 1 : kept_;
    const int build = st_.shell.machineRecord.Mfg_Number;
    for (int rep = 1; rep <= n; ++rep) {
      for (int j = 0; j < panel_.lines.size(); ++j) {
        if (halt(rail_) != 0) return finish();
        const int ca = currentAxis();
        panel_.select(j);
        const double value = Val(panel_.lines[j]);
        float& target = st_.machine.AXIS_TARGET[size_t(ca)];
        target = float(value) / p_.UNIT_FACTOR + p_.MAT_OFFSET[size_t(ca)];
        panel_.setPos(SingleText(target * p_.UNIT_FACTOR));
        if (build == Build::Site1 || build == Build::Site4) target += offsetCorrection();
        if (value > 500 && p_.UNIT_FACTOR == 1) {
          if (!notice(j)) return;
          continue;
        }
        if (!moveAndCut()) return;
      }
      // The repetition is a piece once its last cut is made: a stop that ended the last
      // cut's wait leaves it uncut.
      if (lastCut_) count(counter::Pieces, materialAxis());
      if (halt(rail_) != 0) return;
      countDown();
      refresh();
    }
    if (halt(rail_) != 0) return;
    panel_.setStatus(QStringLiteral("PATTERN COMPLETE"));
    halt(rail_) = 1;
    finish();
  }

  Station& st_;
  Parameters& p_;
  PatternPanel& panel_;
  PatternMachine& machine_;
  qint16 rail_ = 0;
  int kept_ = 1;
  bool lastCut_ = false;  // the last move-and-cut step counted its cut
};

}  // namespace

void Pattern_Start(Station& st, PatternPanel& panel, PatternMachine& machine) {
  PatternRun(st, panel, machine).start();
}

void Halt_Pattern_Run(Station& st, const PatternPanel& panel) {
  st.machine.AXIS_HALT[size_t(qBound(0, int(st.machine.CURRENT_AXIS), 3))] = 1;
  if (panel.running) st.machine.AXIS_HALT[size_t(qBound(0, panel.runRail, 3))] = 1;
}

void Pattern_Stop(Station& st, PatternPanel& panel, PatternMachine& machine) {
  machine.axisOff();
  panel.statusTimer = true;
  Halt_Pattern_Run(st, panel);
  panel.running = false;
  panel.setStatus(QStringLiteral("PATTERN STOPPED"));
}

void Pattern_Backup(Station& st, PatternPanel& panel, PatternMachine& machine) {
  st.machine.AXIS_HALT[0] = 0;
  // The position box shows the display unit; the stop backs up 10 in. from there.
  const float shown = float(Val(panel.pos())) / st.shell.params.unitFactor();
  const float target = std::min(shown + 10, st.shell.params.MAXDIM[0]);
  st.machine.AXIS_TARGET[0] = target;
  panel.setStatus(QStringLiteral("BACKING UP TO -- ") + SingleText(target));
  machine.script(QStringLiteral("MOVE.scr"), 0);
  st.machine.AXIS_HALT[0] = 1;
}

void screen_UPDATE2(Station& st, PatternPanel& panel, PatternMachine& machine) {
  const int ca = qBound(0, int(st.machine.CURRENT_AXIS), 3);
  const Parameters& p = st.shell.params;
  machine.readInputs();
  if (st.shell.DEMO != 0) return;
  if (machine.emergencyStop()) {
    if (st.machine.motion.CURRENT_TRIP == 1 && st.shell.CONTROLLER_TYPE == 3) {
      machine.axisOff();
      machine.resetOverCurrent(qint16(ca));
      machine.axisOff();
    } else if (st.shell.machineRecord.Fabricate == 0) {
      panel.setStatus(QStringLiteral("EMERGENCY STOP PRESSED"));
      Halt_Pattern_Run(st, panel);
    }
  }
  const qint32 count = machine.encoder(qint16(ca));
  if (count == st.machine.LAST_POSITION_COUNT) return;
  st.machine.LAST_POSITION_COUNT = count;

  const double P = p.STEPINCH[size_t(ca)] != 0 ? double(count) / p.STEPINCH[size_t(ca)] : 0;
  const double M = std::fabs(p.MINDIM[size_t(ca)]);
  const double O = p.MAT_OFFSET[size_t(ca)];
  const double C = st.shell.machineRecord.Offset_Correction;
  const double T = Val(panel.pos()) / p.UNIT_FACTOR;
  double error = 0, length = 0;
  if (p.AXIS_DIRECTION[size_t(ca)] == 1) {
    error = std::fabs(P + M + O - C - T);
    length = std::fabs(P + M + O - C);
  } else {
    error = std::fabs(P + T + C - M - O);
    length = std::fabs(P - M - O + C);
  }
  if (st.shell.machineRecord.Fabricate != 0) length = std::fabs(P + M - O + C);
  panel.lengthColour = error > p.MAT_TOLERANCE[size_t(ca)] ? wincolor::Red : wincolor::Green;
  if (p.METRIC != 0)
    panel.lengthText =
        QStringLiteral("Length=") + Format(length * p.UNIT_FACTOR, "0.0") + QStringLiteral("mm.");
  else
    panel.lengthText =
        QStringLiteral("Length= ") + Format(length, "0.000") + QStringLiteral(" in.");
  panel.notify();
}
