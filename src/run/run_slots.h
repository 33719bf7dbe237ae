#pragma once

#include <QtGlobal>

class Station;

// Procedures of the production run that the engine, the controls and the cursor call but
// that are not built yet. Each does nothing for now; they keep their callers complete.

// The operator-paced list run of rail 0: runs the list to its end, or stops the list run in
// progress (START on machines without the automatic run, ON LINE on those and on controller
// type 99).
void Run_Optimize_List(Station& st);
