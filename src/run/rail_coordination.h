#pragma once

class Station;

// Two-rail coordination of the automatic run: whether a rail may do the work of its step now
// or has to wait for the other rail (1 - rail). A waiting rail keeps its step and target and
// tries again at the next pass or tick.

// STEP_DRILL: not while the other rail is on line at STEP_NEXT_PART or STEP_DRILL_POSITION.
bool Drill_May_Go(const Station& st, int rail);

// STEP_CUT_POSITION on a DUAL machine: rail 1 waits while rail 0 has pieces after its
// current one and stands on line at none of STEP_IN_POSITION, STEP_CUT and STEP_TRIM_CUT.
// Rail 0 never waits here.
bool Cut_Position_May_Go(const Station& st, int rail);

// The collision guard of build 2 on a DUAL machine: not while the other rail drills
// (STEP_DRILL or STEP_DRILL_POSITION) and the rail's new cut position (its AXIS_TARGET) lies
// within 5 in. beyond its MIN_CUT_LENGTH.
bool Clear_Of_Drilling_Rail(const Station& st, int rail);

// STEP_IN_POSITION, on machines without Pusher, with Max_Axis other than 1 and build other
// than 10: only when the other rail is off line, at STEP_IN_POSITION, STEP_CUT or
// STEP_TRIM_CUT, or at STEP_CUT_POSITION (not on build 2).
bool In_Position_May_Go(const Station& st, int rail);

// STEP_CUT and STEP_TRIM_CUT: one saw stroke serves both rails, so with both rails on line a
// rail waits until the other is at STEP_CUT, STEP_TRIM_CUT or STEP_LOAD.
bool Stroke_May_Go(const Station& st, int rail);
