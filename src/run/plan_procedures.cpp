#include "run/plan_procedures.h"

#include <optional>

#include "cutlists/cutlist_store.h"
#include "optimizer/optimize_command.h"
#include "optimizer/part_selection.h"
#include "platform/db/database.h"
#include "records/label_batch.h"
#include "run/run_controls.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

// The rows of the list in work of one part and finish (and batch, when one is given) into
// the rail's piece lists, in stored order. The names come from the station's own state but
// go into the query as bound values all the same: a part or batch text holding a quote
// must neither break the query nor widen it. A batch is asked for as text first and then
// as a number, for lists that keep it as one.
bool fillRailFromList(Station& st, int rail, const QString& part, const QString& finish,
                      const std::optional<QString>& batch, const QString& caller) {
  RailWork& w = st.run.rail[rail];
  const QString list = st.cutlists.CURRENT_LIST;
  Database db;
  if (!openCutlistDatabase(st, db)) {
    Write_Error_Log(st, caller + QStringLiteral(": ") + db.lastError().description);
    return false;
  }
  if (!db.tableExists(list)) {
    Write_Error_Log(
        st, caller + QStringLiteral(": the list '") + list + QStringLiteral("' does not exist"));
    return false;
  }
  const QString sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(list) +
                      QStringLiteral(" WHERE NAME = ? AND FINISH = ?") +
                      (batch ? QStringLiteral(" AND BATCH = ?") : QString()) +
                      QStringLiteral(" ORDER BY rowid");
  std::optional<QSqlQuery> q;
  if (!batch) {
    q = db.select(sql, {part, finish});
  } else {
    for (const QVariant& b : {QVariant(*batch), QVariant(Val(*batch))}) {
      if (db.scalar(sql, {part, finish, b}).isNull()) continue;
      q = db.select(sql, {part, finish, b});
      break;
    }
    // No row of the batch either way: the rail stays empty.
    if (!q && db.lastError().number == 0) return true;
  }
  if (!q) {
    Write_Error_Log(st, caller + QStringLiteral(": ") + db.lastError().description);
    return false;
  }
  while (q->next()) Add_List_Row(w, *q);
  return true;
}

}  // namespace

bool FILL_OPTIMIZED_LIST(Station& st) {
  CutlistsState& c = st.cutlists;
  c.CUR_FINISH = st.optimizer.drops.PLAN_FINISH;
  c.CUR_BATCH = c.LAST_BATCH;
  st.run.rail[0].clearPieceLists();
  // Every batch of the part and finish is taken.
  return fillRailFromList(st, 0, st.shell.params.CUR_PART_NAME[0], c.CUR_FINISH, std::nullopt,
                          QStringLiteral("FILL_OPTIMIZED_LIST"));
}

void OPTIMIZE_AND_START(Station& st) {
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const bool build25 = m.Mfg_Number == Build::Site25;
  // A scanned bar code waits for its box: the button does nothing else.
  if (build25 && !st.shell.BARCODE_BUFFER.isEmpty()) return;
  OptimizerState& o = st.optimizer;
  if (m.DUAL == 0) o.MATERIAL_AXIS = 0;
  const int rail = qBound(0, int(o.MATERIAL_AXIS), 1);
  if (build25) st.shell.params.CANNIBALIZE = -1;
  if (st.shell.CONTROLLER_TYPE == 99) Delay(st.clock(), 1);

  RunState& run = st.run;
  run.CLEAR_LISTS();
  o.USE_DROPS = true;
  fillRailFromList(st, rail, st.shell.params.CUR_PART_NAME[rail], st.cutlists.CUR_FINISH,
                   st.cutlists.CUR_BATCH, QStringLiteral("OPTIMIZE_AND_START"));
  st.cutlists.LIST_COMPLETED = 1;
  o.OPTIMIZE_AFTER_SELECT = 0;

  run.screenEnabled = true;
  if (m.Mfg_Number == Build::Site10)
    run.sspnlCAPTION = QStringLiteral("VRO3 OPTIMIZER -") + Get_Batch_Tag(st);
  run.listMenuShown = false;
  if (!run.rail[rail].lst_NAME.isEmpty())
    SSCommand5_Click(st, rail);
  else
    MsgBox(st.dialogs(), QStringLiteral("OPTIMIZATION COMPLETE"));
  if (build25 && st.shell.DEMO == 0) sscmdStartEngine_Click(st);
}
