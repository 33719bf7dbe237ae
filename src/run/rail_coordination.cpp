/*
 * Decides whether a rail may take its next step, judging mainly by the step and on-line state of
 * the other rail. The functions only read Station and reserve nothing, so an answer holds only
 * until either rail's state changes.
 */
#include "run/rail_coordination.h"

#include "services/station.h"

namespace {

int other(int rail) {
  return rail == 0 ? 1 : 0;
}

bool onLine(const Station& st, int rail) {
  // Only -1 counts as on line; In_Position_May_Go tests for 0 instead, so another value is neither
  // on line nor off.
  return st.run.RAIL_ONLINE[rail] == -1;
}

qint16 step(const Station& st, int rail) {
  return st.run.RAIL_STEP[rail];
}

}  // namespace

bool Drill_May_Go(const Station& st, int rail) {
  const int o = other(rail);
  return !(onLine(st, o) && (step(st, o) == STEP_NEXT_PART || step(st, o) == STEP_DRILL_POSITION));
}

bool Cut_Position_May_Go(const Station& st, int rail) {
  if (rail != 1 || st.shell.machineRecord.DUAL == 0) return true;
  const RailList& pieces = st.run.rail[0].LST_OPT;
  const qint16 s = step(st, 0);
  // With 3 pieces and index 2 this is false, so rail 0's last piece no longer holds rail 1 back.
  const bool piecesAfterCurrent = pieces.index + 1 < pieces.count();
  return !(pieces.count() > 0 && onLine(st, 0) && piecesAfterCurrent && s != STEP_IN_POSITION &&
           s != STEP_CUT && s != STEP_TRIM_CUT);
}

bool Clear_Of_Drilling_Rail(const Station& st, int rail) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  if (m.Mfg_Number != Build::Site2 || m.DUAL == 0) return true;
  const qint16 s = step(st, other(rail));
  const bool drilling = s == STEP_DRILL || s == STEP_DRILL_POSITION;
  // With a minimum of 10, target 14 waits and 15 goes.
  return !(drilling && st.shell.params.MIN_CUT_LENGTH[rail] + 5 > st.machine.AXIS_TARGET[rail]);
}

bool In_Position_May_Go(const Station& st, int rail) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  if (m.Pusher != 0 || m.Max_Axis == 1 || m.Mfg_Number == Build::Site10) return true;
  const int o = other(rail);
  const qint16 s = step(st, o);
  return st.run.RAIL_ONLINE[o] == 0 || s == STEP_IN_POSITION || s == STEP_CUT ||
         s == STEP_TRIM_CUT || (s == STEP_CUT_POSITION && m.Mfg_Number != Build::Site2);
}

bool Stroke_May_Go(const Station& st, int rail) {
  const int o = other(rail);
  if (!onLine(st, rail) || !onLine(st, o)) return true;
  const qint16 s = step(st, o);
  // STEP_IN_POSITION is not enough: the stroke waits until the other rail reaches a cut step or
  // its load step.
  return s == STEP_CUT || s == STEP_TRIM_CUT || s == STEP_LOAD;
}
