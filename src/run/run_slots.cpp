#include "run/run_slots.h"

void Run_Optimize_List(Station& /*st*/) {}

void Update_History(Station& /*st*/, int /*rail*/) {}

void GET_NEXT_PART_TO_CUT(Station& /*st*/, int /*rail*/) {}

void UPDATE_CUTLIST(Station& /*st*/, const QString& /*tmpPART_NAME*/, float /*tmpLength*/,
                    qint16 /*tmpQuantity*/, const QString& /*tmpFinish*/,
                    const QString& /*tmpBin*/) {}
