#pragma once

#include <QtGlobal>

// The steps of a rail (RAIL_STEP), shared by the automatic run, the manual engine, the
// fabrication-sequence run, the run controls, the cursors and the machine's moves. No
// other values are used; a value no step knows leaves the rail untouched.
inline constexpr qint16 STEP_IDLE = 0;            // nothing to do; the run passes the rail by
inline constexpr qint16 STEP_LOAD = 1;            // bring the stop to the load position
inline constexpr qint16 STEP_NEXT_PART = 2;       // prepare the current piece
inline constexpr qint16 STEP_DRILL = 3;           // drill the hole at the current position
inline constexpr qint16 STEP_CUT_POSITION = 4;    // move to the cut position, or end the stock
inline constexpr qint16 STEP_IN_POSITION = 5;     // verify the position
inline constexpr qint16 STEP_CUT = 6;             // cut and book the piece
inline constexpr qint16 STEP_TRIM_CUT = 7;        // square the front end of a new stock
inline constexpr qint16 STEP_CHECK_LOAD = 9;      // wait until the rail stands at its load position
inline constexpr qint16 STEP_WAIT_LOAD = 10;      // the operator loads and confirms
inline constexpr qint16 STEP_TRIM_POSITION = 11;  // verify the trim position
inline constexpr qint16 STEP_DRILL_POSITION = 12;  // move to the hole, verified
inline constexpr qint16 STEP_EARLY_DRILL = 20;     // move to the first hole of the next piece
