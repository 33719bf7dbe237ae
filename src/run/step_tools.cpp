/*
 * Turns the rail's screen lists and encoder counts into the lengths the steps calculate with, and
 * runs the rail's scripts for them. List entries are text in the display unit, so they pass
 * through Val and unitFactor() before they meet machine positions in inches. moveRail and
 * runScript look at the halt flag once their script returns, and on false the calling step has to
 * return too. The stock's removal from its rack and its production record are made here as well,
 * both by the rail's current pattern number.
 */
#include "run/step_tools.h"

#include <cmath>

#include "machine/isa_board.h"
#include "optimizer/drop_racks.h"
#include "optimizer/plan_tables.h"
#include "records/report_store.h"
#include "records/report_table.h"
#include "run/cut_booking.h"
#include "run/run_engine.h"
#include "scripts/runners.h"
#include "scripts/script_file.h"
#include "services/basic.h"
#include "services/logs.h"
#include "services/vromsg.h"

namespace steps {

// RAIL_STEP is left as it is, so a rail put back on line goes on from the step it had.
void offLine(Station& st, int rail) {
  st.run.RAIL_ONLINE[size_t(rail)] = 0;
  work(st, rail).sscmdDriveReady = QStringLiteral("START");
  work(st, rail).sscmdDriveReady_BackColor = wincolor::Red;
}

ForcedOnLine::ForcedOnLine(Station& st, int rail)
    : st_(st), rail_(rail), saved_(st.run.RAIL_ONLINE[size_t(rail)]) {
  st.run.RAIL_ONLINE[size_t(rail)] = -1;
}

// Restoring in the destructor covers every way out of the step, early returns included. After
// keepStopped the saved value is dropped, since writing it back could put a stopped rail on line
// again.
ForcedOnLine::~ForcedOnLine() {
  if (restore_) st_.run.RAIL_ONLINE[size_t(rail_)] = saved_;
}

float machineLength(const Station& st, double displayLength) {
  // unitFactor() is display units per inch: with a factor of 25.4, 2540 mm become 100 in.
  return float(displayLength / st.shell.params.unitFactor());
}

QString filedDropYield(Station& st, int rail) {
  const RailWork& w = work(st, rail);
  const Parameters& p = st.shell.params;
  const double stock = Val(w.txtDROP) + Val(w.Text10);
  if (!(stock > 0)) return {};
  // The drop and the minimum length are in the display unit, the trim and kerf in inches.
  const double cuts = w.LST_OPT.count() + 1;
  // One cut more than there are pieces: five pieces with a kerf of 0.125 in and a trim of 0.5 in
  // lose 0.5 + 6 * 0.125 = 1.25 in, so a stock of 240 in yields 99.5%.
  const double lost = p.MAT_TRIM[size_t(rail)] + cuts * double(p.MAT_SAW_KERF[size_t(rail)]);
  return Format((stock - displayLength(st, lost)) / stock, QStringLiteral("00.0%"));
}

float displayLength(const Station& st, double inches) {
  return float(inches * st.shell.params.unitFactor());
}

float patternStock(Station& st, int rail, int pattern) {
  return float(Val(work(st, rail).lstStartSize.items.value(pattern - 1)));
}

float patternStockInches(Station& st, int rail, int pattern) {
  return machineLength(st, patternStock(st, rail, pattern));
}

int patternNumber(Station& st, int rail) {
  return int(Val(work(st, rail).Text9));
}

float startSize(Station& st, int rail) {
  return patternStock(st, rail, patternNumber(st, rail));
}

float startInches(Station& st, int rail) {
  return machineLength(st, startSize(st, rail));
}

bool lastPiece(const RailWork& w) {
  // An empty list also counts as being at its last piece. With five pieces, index 4 is the last.
  return w.LST_OPT.index + 1 >= w.LST_OPT.count();
}

bool lastPattern(const RailWork& w) {
  // Compared as text, not as numbers, unlike patternNumber.
  return w.Text12 == w.Text9.text();
}

float pieceLength(Station& st, int rail) {
  return machineLength(st, Val(work(st, rail).LST_OPT.selected()));
}

float nextPieceLength(Station& st, int rail) {
  const RailList& pieces = work(st, rail).LST_OPT;
  return machineLength(st, Val(pieces.items.value(pieces.index + 1)));
}

qint32 counts(Station& st, int rail) {
  return Read_ENCODER(st, qint16(rail)).value_or(0);
}

float travel(Station& st, int rail) {
  const double stepinch = st.shell.params.STEPINCH[size_t(rail)];
  // A STEPINCH of 0 gives no travel instead of a division by zero. The sign of the counts is
  // dropped: -5000 counts at 1000 per inch are 5 in.
  return stepinch != 0 ? float(std::abs(counts(st, rail) / stepinch)) : 0.0f;
}

QString positionWithUnit(Station& st, int rail) {
  const float position = Rail_Position(st, rail);
  return st.shell.params.METRIC != 0 ? Format(position, QStringLiteral("##.0")) + " mm."
                                     : Format(position, QStringLiteral("##.0##")) + " in.";
}

void showPosition(Station& st, int rail, bool withUnit) {
  RailWork& w = work(st, rail);
  w.Text8 = withUnit ? positionWithUnit(st, rail)
                     : Format(Rail_Position(st, rail), QStringLiteral("###.00#"));
  w.Text8_BackColor = wincolor::Green;
}

QString railScript(const QString& name, int rail) {
  return name + QString::number(rail) + QStringLiteral(".scr");
}

bool scriptExists(Station& st, const QString& name) {
  return Find_Script(st, name).has_value();
}

bool moveRail(RunTick& tick, int rail, bool verified) {
  // Set before every move, so that the choice of an earlier move does not carry over into this
  // script.
  tick.st.machine.motion.VERIFY_MOVE_FLAG = verified ? -1 : 0;
  READ_SCRIPT(tick.st, railScript(QStringLiteral("move"), rail), qint16(rail));
  return !tick.halted(rail);
}

bool runScript(RunTick& tick, const QString& name, int scriptRail, int haltRail) {
  READ_SCRIPT(tick.st, name, qint16(scriptRail));
  // The shared saw, clamp and drill scripts run on rail 0 for either rail. Stopped there (the
  // operator aborted a step), the stroke or the hole did not come for the rail that ran them.
  if (scriptRail != haltRail && tick.halted(scriptRail)) return false;
  return !tick.halted(haltRail);
}

QString Continue_Script(Station& st) {
  return st.files.exists(QStringLiteral("CUEPLAN/SAW_CONTINUE.scr"))
             ? QStringLiteral("SAW_Continue.scr")
             : QStringLiteral("Continue.scr");
}

void Take_Stock_From_Rack(Station& st, int rail) {
  RailWork& w = work(st, rail);
  QString& taken = w.stockTaken;
  // Part, pattern number and stock length together name one stock. A repeated load step builds the
  // same key and returns below, while a change in any of the three takes a stock out again.
  const QString key = st.shell.params.CUR_PART_NAME[size_t(rail)] + '|' + w.Text9.text() + '|' +
                      w.lstStartSize.items.value(patternNumber(st, rail) - 1);
  if (taken == key) return;
  taken = key;
  Remove_Drop(st, rail, float(Round_Tenth(Val(w.lstStartSize.selected()))));
}

BookingResult Record_Stock(Station& st, int rail, float length) {
  const RailWork& w = work(st, rail);
  const QString part = st.shell.params.CUR_PART_NAME[size_t(rail)];
  // The table has to exist before ADD_REPORT_DATA files the record at the end.
  CREATE_REPORT_TABLE(st, Part_Report_Table_Name(part, w.lst_FINISH.selected()),
                      st.files.path(QStringLiteral("VRO_report.MDB")));
  ReportRecord r;
  r.JOB_NAME = Record_Job_Name(st, rail);
  r.NAME = part;
  r.FINISH = w.lst_FINISH.first();
  r.QTY = qint16(Val(w.lst_Qty.first()));
  r.LENGTH = length;
  const QString location = w.lstStartLocation.selected();
  // A stock without a location, or one of a list pattern plan, is booked as plain stock, not under
  // a rack slot.
  r.BIN_INFO = location.isEmpty() || List_Pattern_Plan(st) ? QStringLiteral("STOCK") : location;
  const QString rack = w.lst_BinName.selected();
  r.ORDER = rack.isEmpty() ? QStringLiteral("STOCK SIZE") : rack;
  r.PATTERN = qint16(patternNumber(st, rail));
  r.YIELD = w.txtYIELD;
  r.DROP = w.txtDROP.text();
  r.BATCH = 1;
  return ADD_REPORT_DATA(st, r);
}

}  // namespace steps
