#include "optimizer/optimize_command.h"

#include "services/station.h"

void Optimize_Rail(Station& st, qint16 rail) {
  st.optimizer.MATERIAL_AXIS = rail;
  // The piece lists, the stock file and the plan come with the production screen.
}
