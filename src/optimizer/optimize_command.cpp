#include "optimizer/optimize_command.h"

#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"

void Optimize_Rail(Station& st, qint16 rail) {
  st.optimizer.MATERIAL_AXIS = rail;
  // The rail's piece lists, its stock file and its plan come with the production screen,
  // which shows the plan; until then the production screen (its placeholder) comes to the
  // front in its place.
  Open_Screen(st, screen::kProduction);
}
