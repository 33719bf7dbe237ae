#pragma once

class Station;

// The fabrication-sequence run (build 12 with "*.saw" lists and without DUAL): one call works
// one stock length on rail 0 from loading to its last cut. It loads and measures the stock,
// has its plan built (CALCULATE_NZT_RUN) and works the plan entry by entry: a positioned move
// to every entry's position, then the fabrication script of the entry or a saw cut. The first
// cut squares the stock and books nothing; every later cut frees the current piece, which is
// booked into the cut list, the counters and the records, and the next piece's tag follows.
// After the stock's last cut its drop is filed and the stock counters and the yield follow.
//
// The engine tick calls it in place of its step machine and stops its timer afterwards, so
// every stock is started with START. The operator stops a stock with STOP or the rail's
// button: AXIS_HALT and RAIL_ONLINE are tested before every move, operation and saw stroke.
// On every way out rail 0 is left off line, its button red with "START".
void NZT_PROCESS_ENGINE_OPT(Station& st);

// The two-saw run: rail 0 feeds two saws, "SawA.scr" and "SawB.scr", that cut in turn. One
// call works every remaining pattern of rail 0 stock by stock and piece by piece, without a
// plan table. The saw that makes a pattern's trim cut is chosen so that saw A makes its last
// cut. The pattern's drop is measured at the last cut where the stock has to be cleared.
// Nothing in the program starts it.
void ProcessEngineOPT_DualSAW(Station& st);
