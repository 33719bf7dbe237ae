#include "run/run_slots.h"

void Run_Optimize_List(Station& /*st*/) {}
