#include "optimizer/network_merge.h"

#include "cutlists/cutlist_store.h"
#include "services/clock.h"
#include "services/network_helpers.h"
#include "services/station.h"

void Prepare_Schedules(Station& st) {
  st.front().showPanelText(QStringLiteral("REMOVING OLD CUTLISTS!"));
  Delay(st.clock(), 0.05);
  REMOVE_OLD_DATABASE_TABLES(st, QStringLiteral("cutlist.mdb"), 28);
  if (st.shell.NETWORK_DOWN == 0 && IsPlainNetworkName(st.shell.STATION_NAME))
    REMOVE_OLD_DATABASE_TABLES(
        st,
        QStringLiteral("G:\\") + st.shell.STATION_NAME + QStringLiteral("\\database\\cutlist.mdb"),
        28);
}
