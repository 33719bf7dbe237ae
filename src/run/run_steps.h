#pragma once

class RunTick;

// The steps of the automatic run: the work one tick does for an on-line rail at its step, and
// the rail's next step. Each runs within the rail's turn of a tick (run_engine.h) and ends its
// turn by returning; the tick's tools (run_tick.h) end the whole tick, take failures by the
// tick's mode, check the stop flag after every machine action and bound the waits. A step
// that must wait for the other rail (rail_coordination.h) returns with its rail's step and
// target unchanged.
//
// The steps live by theme: loading and trimming in steps_load.cpp, the piece, drilling and
// positioning steps in steps_piece.cpp, the cut and its bookings in steps_cut.cpp.

// Does the work of the rail's RAIL_STEP; STEP_IDLE and unknown values do nothing.
void Run_Step(RunTick& tick, int rail);

// STEP_LOAD (1): once the rail stands still, the load move to the pattern's start size plus
// back-up distance and kerf, then STEP_CHECK_LOAD (a DUAL rail goes off line); on machines
// without DUAL, AUTOMATIC and Pusher at once STEP_CHECK_LOAD without a move. The tick ends
// while the rail still moves.
void Step_Load(RunTick& tick, int rail);

// STEP_CHECK_LOAD (9): STEP_WAIT_LOAD once the rail stands at its load position (at once on
// a pusher machine, or when the status line asks to reload); a halted rail goes off line.
void Step_Check_Load(RunTick& tick, int rail);

// STEP_WAIT_LOAD (10): the trim target, then STEP_TRIM_CUT (STEP_TRIM_POSITION on a DUAL
// machine without Pusher).
void Step_Wait_Load(RunTick& tick, int rail);

// STEP_TRIM_POSITION (11): STEP_TRIM_CUT.
void Step_Trim_Position(RunTick& tick, int rail);

// STEP_TRIM_CUT (7): after the other rail allows the stroke, the kerf is taken off the target
// and the rail goes on at STEP_NEXT_PART.
void Step_Trim_Cut(RunTick& tick, int rail);

// STEP_NEXT_PART (2): the current piece's cut starts from the present target (LAST_CUT_POS),
// then STEP_CUT_POSITION.
void Step_Next_Part(RunTick& tick, int rail);

// STEP_EARLY_DRILL (20): STEP_DRILL_POSITION with DRILL_CODE 2.
void Step_Early_Drill(RunTick& tick, int rail);

// STEP_DRILL_POSITION (12): STEP_DRILL.
void Step_Drill_Position(RunTick& tick, int rail);

// STEP_DRILL (3): after the other rail allows it, STEP_CUT_POSITION with the drill code
// cleared.
void Step_Drill(RunTick& tick, int rail);

// STEP_CUT_POSITION (4): after the other rail allows it, the cut position LAST_CUT_POS -
// piece length - MAT_OFFSET into AXIS_TARGET; STEP_LOAD when that reaches MINDIM (the stock is
// used up), else STEP_IN_POSITION.
void Step_Cut_Position(RunTick& tick, int rail);

// STEP_IN_POSITION (5): after the other rail allows it, STEP_CUT.
void Step_In_Position(RunTick& tick, int rail);

// STEP_CUT (6): after the other rail allows the stroke: a piece that is not the last takes the
// kerf off the target, steps the cursor to the next piece and goes on at STEP_NEXT_PART; the
// last piece of a pattern loads the next pattern (STEP_LOAD; off line and ON LINE pressed on
// pusher machines and automatic machines without DUAL); the last pattern takes the rail off
// line and ends the rail's plan.
void Step_Cut(RunTick& tick, int rail);
