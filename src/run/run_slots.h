#pragma once

#include <QtGlobal>

class Station;

// Procedures of the production run that the engine, the controls and the cursor call but
// that are not built yet. Each does nothing for now; they keep their callers complete.

// The operator-paced list run of rail 0 (notcher_run.h).
void Run_Optimize_List(Station& st);
