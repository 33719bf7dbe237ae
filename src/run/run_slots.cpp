#include "run/run_slots.h"

void Run_Optimize_List(Station& /*st*/) {}

void NZT_PROCESS_ENGINE_OPT(Station& /*st*/) {}

void Update_History(Station& /*st*/, int /*rail*/) {}

void GET_NEXT_PART_TO_CUT(Station& /*st*/, int /*rail*/) {}
