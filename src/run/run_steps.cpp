/*
 * Hands a rail's turn of the tick to the step function for its RAIL_STEP. The step number is read
 * once on entry, so a step that sets the rail's next step does not run it here: that waits for a
 * later call for the rail.
 */
#include "run/run_steps.h"

#include "run/run_tick.h"
#include "services/station.h"

void Run_Step(RunTick& tick, int rail) {
  switch (tick.st.run.RAIL_STEP[rail]) {
    case STEP_LOAD:
      return Step_Load(tick, rail);
    case STEP_CHECK_LOAD:
      return Step_Check_Load(tick, rail);
    case STEP_WAIT_LOAD:
      return Step_Wait_Load(tick, rail);
    case STEP_TRIM_POSITION:
      return Step_Trim_Position(tick, rail);
    case STEP_TRIM_CUT:
      return Step_Trim_Cut(tick, rail);
    case STEP_NEXT_PART:
      return Step_Next_Part(tick, rail);
    case STEP_EARLY_DRILL:
      return Step_Early_Drill(tick, rail);
    case STEP_DRILL_POSITION:
      return Step_Drill_Position(tick, rail);
    case STEP_DRILL:
      return Step_Drill(tick, rail);
    case STEP_CUT_POSITION:
      return Step_Cut_Position(tick, rail);
    case STEP_IN_POSITION:
      return Step_In_Position(tick, rail);
    case STEP_CUT:
      return Step_Cut(tick, rail);
    default:
      return;
  }
}
