#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "records/booking_result.h"
#include "run/run_tick.h"
#include "services/station.h"

// What the steps of the automatic run share: the rail's lists and values as the steps read
// them, the rail's scripts and the few moves every step makes the same way.

namespace steps {

inline RailWork& work(Station& st, int rail) {
  return st.run.rail[size_t(rail)];
}
inline int other(int rail) {
  return rail == 0 ? 1 : 0;
}
inline bool onLine(const Station& st, int rail) {
  return st.run.RAIL_ONLINE[size_t(rail)] == -1;
}

// The rail goes off line: its button red with "START".
void offLine(Station& st, int rail);
// The operator's STOP stopped the run (STOP_ENGINE). A step clears the halts for each move out
// of the saw zone, and with them a STOP pressed in an earlier wait of the step: the stopped run
// still tells of it, and no stroke may follow.
inline bool runStopped(const Station& st) {
  return !st.run.tmrProcessEngineOPT;
}
// The rail goes on line for the clearing moves and back to what it was afterwards.
class ForcedOnLine {
 public:
  ForcedOnLine(Station& st, int rail);
  ~ForcedOnLine();
  // The run was stopped on the way: the rail stays off line, as the stop left it.
  void keepStopped() { restore_ = false; }

 private:
  Station& st_;
  int rail_;
  qint16 saved_;
  bool restore_ = true;
};

// Plans and lists hold lengths in the display unit (millimetres on a metric station); the
// machine's positions are inches. A plan or list length in inches.
float machineLength(const Station& st, double displayLength);
// The other way: a length in inches (a travel measured at the machine) in the display unit.
float displayLength(const Station& st, double inches);
// The stock length of the rail's pattern n (from 1): entry n - 1 of lstStartSize, in the
// display unit; and the same in inches.
float patternStock(Station& st, int rail, int pattern);
float patternStockInches(Station& st, int rail, int pattern);
// The stock length of the rail's current pattern (the "start size"): display unit, inches.
float startSize(Station& st, int rail);
float startInches(Station& st, int rail);
// The yield of a stick whose offcut went into a rack: the drop and the pattern's minimum length
// stand for the stock, less the trim and a kerf per cut, as "00.0%". Empty when the drop and
// the minimum length give no stock to divide by.
QString filedDropYield(Station& st, int rail);
// The pattern number the rail shows (Text9).
int patternNumber(Station& st, int rail);
bool lastPiece(const RailWork& w);
bool lastPattern(const RailWork& w);
// The current piece's length in inches, and the next piece's (0 when there is none).
float pieceLength(Station& st, int rail);
float nextPieceLength(Station& st, int rail);

// The rail's position in inches without MINDIM: |counts / STEPINCH|.
float travel(Station& st, int rail);
// The rail's encoder counts, 0 when they cannot be read.
qint32 counts(Station& st, int rail);
// The position with its unit: "##.0 mm." with METRIC, else "##.0## in.".
QString positionWithUnit(Station& st, int rail);
// Text8 of the rail shows its position ("###.00#", or with its unit) on green.
void showPosition(Station& st, int rail, bool withUnit);

// "<name><rail>.scr", e.g. "move0.scr".
QString railScript(const QString& name, int rail);
// Whether a script is there to run (the CUEPLAN folder or the program folder).
bool scriptExists(Station& st, const QString& name);
// Runs "move<rail>.scr" to the rail's AXIS_TARGET; `verified` waits until the rail has
// arrived. False when the halt check stopped the run.
bool moveRail(RunTick& tick, int rail, bool verified);
// Runs a script on `scriptRail`; false when the halt check of `haltRail`, or of the rail the
// script ran on, stopped the run.
bool runScript(RunTick& tick, const QString& name, int scriptRail, int haltRail);

// The CONTINUE script of a semi-automatic cut: "SAW_Continue.scr" where the CUEPLAN folder
// holds it, else "Continue.scr".
QString Continue_Script(Station& st);

// Takes the rail's current stock (its pattern's stock length) out of its rack slot, once per
// stock: the load step runs again after a stop or a short stock, and a stock change discards
// the stock the load took.
void Take_Stock_From_Rack(Station& st, int rail);

// Books the production record of a stock length the rail starts, as the automatic and the
// fabrication-sequence runs both do: the part, finish and quantity of the rail's lists, the
// stock's rack slot (or "STOCK"), its pattern, yield and drop; the part's report table is
// made first when missing. `length` is the stock's length as the run takes it.
BookingResult Record_Stock(Station& st, int rail, float length);

}  // namespace steps

// The drilling planned while a stock is loaded (the first part of STEP_WAIT_LOAD): a hole of
// the current or the next piece that lies too close to the saw for later is drilled first.
// True when the rail was sent to drill (its turn ends); false when the load goes on.
bool Plan_Drilling_During_Load(RunTick& tick, int rail);

// The piece tag of the rail's current piece, by the site's build: before the cut, or at the saw
// where "TAG_AT_SAW.txt" asks for it. From here on a failure ends the tick, so that the next
// tick repeats the step and no tag is lost. False when the tick ended.
bool Print_Piece_Tag(RunTick& tick, int rail);

// The booking of the other rail's share of the stroke that `rail` has just made (a DUAL
// machine): after a cut (`afterTrim` false) or a trim cut. Nothing when the other rail is
// loading; otherwise the other rail's piece or trim is booked and the tick ends. `stepAtStroke`
// is the other rail's step when the saw stroked, where a wait came between (a STOP in it sets
// every rail's step back to the load, but the stroke has cut the other rail's piece all the
// same); without it, its step now.
void Book_Other_Rail(RunTick& tick, int rail, bool afterTrim,
                     std::optional<qint16> stepAtStroke = std::nullopt);
