#pragma once

#include <QString>
#include <QtGlobal>

class Station;

// Procedures of the production run that the engine, the controls and the cursor call but
// that are not built yet. Each does nothing for now; they keep their callers complete.

// The operator-paced list run of rail 0: runs the list to its end, or stops the list run in
// progress (START on machines without the automatic run, ON LINE on those and on controller
// type 99).
void Run_Optimize_List(Station& st);

// The per-part history of the pattern being left (controller type 99).
void Update_History(Station& st, int rail);

// The end of a rail's plan: the network and report copies, then the part selection for the
// rail's next part or the end of the list.
void GET_NEXT_PART_TO_CUT(Station& st, int rail);

// Books a cut piece into the production list: QTY_CUT of its cut-list row rises.
void UPDATE_CUTLIST(Station& st, const QString& tmpPART_NAME, float tmpLength, qint16 tmpQuantity,
                    const QString& tmpFinish, const QString& tmpBin);
