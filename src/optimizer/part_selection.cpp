#include "optimizer/part_selection.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "cutlists/cutlist_store.h"
#include "cutlists/recuts.h"
#include "optimizer/frm_material.h"
#include "optimizer/material.h"
#include "optimizer/optimize_command.h"
#include "optimizer/optimize_run.h"
#include "optimizer/plan_tables.h"
#include "optimizer/stock_study.h"
#include "platform/db/database.h"
#include "platform/db/record_set.h"
#include "platform/db/station_db.h"
#include "records/label_batch.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "shell/parameter_files.h"

namespace {

constexpr const char* kMaterialDb = "MATERIAL.MDB";
const QChar kField251(251);

float unitFactor(Station& st) {
  const float f = st.shell.params.UNIT_FACTOR;
  return f > 0 ? f : 1.0f;
}
int otherRail(int rail) {
  return rail == 0 ? 1 : 0;
}

// Window lists, as the material of a known part sees them, and as a new row sees them.
bool windowList(Station& st) {
  return st.shell.params.MERGE_MASK.toUpper() == QLatin1String("*.WND") ||
         st.shell.machineRecord.WND_LIST_MODE != 0;
}
bool newRowWindowList(Station& st) {
  return st.shell.params.MERGE_MASK == QLatin1String("*.wnd") ||
         st.shell.machineRecord.WND_LIST_MODE != 0;
}
bool kxdList(Station& st) {
  return st.shell.params.MERGE_MASK.toUpper() == QLatin1String("*.KXD");
}

// The stock length a window list's remark carries, and a *.KXD list's.
double windowStock(const QString& remark) {
  return Val(EXTRACT(remark, 3, "^"));
}
double kxdStock(const QString& remark) {
  return Val(EXTRACT(kField251 + remark, 2, QString(kField251)));
}

// Stock size and kerf given in a remark as "/*" fields.
struct SlashValues {
  QString stock, kerf;
};
std::optional<SlashValues> slashValues(const QString& remark) {
  if (!remark.contains("/*")) return std::nullopt;
  return SlashValues{Remove_BYTE(EXTRACT(remark, 2, "/*"), "*"),
                     Remove_BYTE(EXTRACT(remark, 3, "/*"), "*")};
}

// The selected entry of the selection.
struct Entry {
  QString part, finish, batch;
};
std::optional<Entry> selectedEntry(Station& st) {
  const PartSelectionFill& s = st.cutlists.partSelection;
  const int i = s.index;
  if (i < 0 || i >= s.lstRUN_NAME.size()) return std::nullopt;
  return Entry{s.lstRUN_NAME[i], s.lstRUN_FINISH.value(i), s.lstBATCH.value(i)};
}

// The rows of the part, finish and batch of the list in work into the rail's piece lists.
// With OPTIMIZE on, through a query (the batch first as text, then as a number, for lists
// that keep it as one; `openOnly` leaves out rows of no quantity); otherwise every row of
// the list is looked at. False when the rows could not be read, or a query found none.
bool loadRows(Station& st, int rail, const Entry& e, bool openOnly) {
  RailWork& w = st.run.rail[rail];
  const QString list = st.cutlists.CURRENT_LIST;
  Database db;
  if (!openCutlistDatabase(st, db)) return false;
  if (!db.tableExists(list)) {
    MsgBox(st.dialogs(), "The list '" + list + "' does not exist.", msgbox::Critical);
    return false;
  }
  const QString table = quoteIdentifier(list);
  // GO groups the re-cut list by part and finish across batches: the entry's batch is only
  // its first row's, and the group's rows of other batches belong to it too.
  const bool anyBatch = Is_Recut_List(list);
  // GO shows a row without a batch as batch 0.
  const bool zeroBatch = e.batch == QLatin1String("0");
  const QString batchTest = anyBatch    ? QString()
                            : zeroBatch ? " AND (BATCH = ? OR BATCH IS NULL OR BATCH = '')"
                                        : " AND BATCH = ?";
  std::optional<QSqlQuery> q;
  if (!List_Pattern_Plan(st)) {
    const QString sql = "SELECT * FROM " + table + " WHERE NAME = ? AND FINISH = ?" + batchTest +
                        (openOnly ? " AND QTY <> 0" : "") + " ORDER BY rowid";
    for (const QVariant& batch : {QVariant(e.batch), QVariant(Val(e.batch))}) {
      QVariantList values{e.part, e.finish};
      if (!anyBatch) values << batch;
      const QVariant found = db.scalar(sql, values);
      if (!found.isNull()) {
        q = db.select(sql, values);
        break;
      }
      // The re-cut list's query names no batch: its batch read as a number asks the same.
      if (anyBatch) break;
    }
    if (!q) return false;
  } else {
    q = db.select("SELECT * FROM " + table + " ORDER BY rowid");
    if (!q) {
      MsgBox(st.dialogs(), db.lastError().description, msgbox::Critical);
      return false;
    }
  }
  // The re-cut list's pieces are booked into the production list.
  w.planList = Is_Recut_List(list) ? st.cutlists.PRODUCTION_LIST : list;
  w.planRecuts = Is_Recut_List(list) ? list : QString();
  w.planBatch = anyBatch ? QString() : e.batch;
  w.planJob = st.cutlists.JOB_NAME;
  const bool hasBatch = db.hasColumn(list, "BATCH");
  while (q->next()) {
    QString batch = hasBatch ? q->value("BATCH").toString() : QString();
    if (batch.isEmpty()) batch = QStringLiteral("0");
    if (q->value("NAME").toString() != e.part || q->value("FINISH").toString() != e.finish ||
        (!anyBatch && batch != e.batch))
      continue;
    Add_List_Row(w, *q);
  }
  return true;
}

bool openMaterial(Station& st, Database& db, RecordSet& rs) {
  if (openStationDatabase(db, st, kMaterialDb) && rs.openTable(db, "EXTRUSION")) return true;
  const DbError e = db.isOpen() ? rs.lastError() : db.lastError();
  Write_Error_Log(st, "EXTRUSION: " + e.description);
  return false;
}

bool findPart(RecordSet& rs, const QString& part) {
  if (rs.count() == 0) return false;
  rs.moveFirst();
  return rs.findFirst("PART_NAME = ?", {part});
}

// The current row into the rail (MATERIAL_AXIS), as the part selection loads it.
void loadRow(Station& st, RecordSet& rs, int rail) {
  LoadMaterialRow(st, rs, MaterialLoader::LoadPart2);
  if (st.optimizer.GROUP[rail] == 0) st.optimizer.GROUP[rail] = 1;
}

// The material of a known part into the rail; false when the part has no row.
bool loadKnownMaterial(Station& st, int rail, const QString& part, const QString& remark) {
  Parameters& p = st.shell.params;
  Database db;
  RecordSet rs;
  if (!openMaterial(st, db, rs)) return false;
  p.CUR_PART_NAME[rail].clear();
  if (!findPart(rs, part)) return false;
  if (const auto slash = slashValues(remark)) {
    // The list names the stock and the kerf: the material takes them.
    if (rs.edit() && rs.setValue("SAW_kerf", Val(slash->kerf)) &&
        rs.setValue("STOCK_SIZE", Val(slash->stock)) && rs.update())
      findPart(rs, part);
    else
      Write_Error_Log(st, "EXTRUSION: " + rs.lastError().description);
  }
  loadRow(st, rs, rail);
  // The list's own stock length, where it carries one.
  double v = 0;
  if (windowList(st) && st.shell.machineRecord.Mfg_Number != Build::Site4)
    v = windowStock(remark);
  else if (kxdList(st))
    v = kxdStock(remark);
  if (v != 0 && v != p.MAT_STOCK_SIZE[rail]) p.MAT_STOCK_SIZE[rail] = float(v);
  if (p.MAT_STOCK_SIZE[rail] == 0)
    p.MAT_STOCK_SIZE[rail] = float(rs.value("STOCK_SIZE").toDouble() / unitFactor(st));
  return true;
}

// A column of EXTRUSION as a new row holds it: the value set so far, else its default.
QVariant current(Database& db, const QVariantMap& row, const QString& column) {
  if (row.contains(column)) return row[column];
  for (const ColumnDef& c : db.columns("EXTRUSION"))
    if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.defaultValue;
  return {};
}

// The list's PATTERN_LENGTH of the part and finish (build 16 keeps the stock length there).
std::optional<float> listPatternLength(Station& st) {
  Database db;
  if (!openCutlistDatabase(st, db) || !db.tableExists(st.cutlists.CURRENT_LIST))
    return std::nullopt;
  const QVariant v =
      db.scalar("SELECT PATTERN_LENGTH FROM " + quoteIdentifier(st.cutlists.CURRENT_LIST) +
                    " WHERE NAME = ? AND FINISH = ? ORDER BY rowid LIMIT 1",
                {st.shell.params.CUR_PART_NAME[0], st.cutlists.CUR_FINISH});
  if (v.isNull()) return std::nullopt;
  return v.toFloat();
}

bool partRowExists(Station& st, const QString& part) {
  Database db;
  return openStationDatabase(db, st, kMaterialDb) &&
         !db.scalar("SELECT PART_NAME FROM EXTRUSION WHERE PART_NAME = ?", {part}).isNull();
}

// SELECT PART's new row for a part the material master lacks. `build25`: the row is made
// and loaded without the operator.
bool addUnknownPart(Station& st, int rail, const QString& part, const QString& remark,
                    bool build25) {
  Parameters& p = st.shell.params;
  const float uf = unitFactor(st);
  Database db;
  if (!openStationDatabase(db, st, kMaterialDb)) return false;
  // Every stock quantity is 9999 once chosen; a new row starts so, or its first plan would
  // be offered no stock at all.
  QVariantMap row{{"PART_NAME", part}, {"QUANTITY", 9999}};
  if (const auto slash = slashValues(remark)) {
    row["STOCK_SIZE"] = Val(slash->stock);
    row["SAW_kerf"] = Val(slash->kerf);
    p.MAT_STOCK_SIZE[rail] = float(Val(slash->stock));
    p.MAT_SAW_KERF[rail] = float(Val(slash->kerf));
  }
  auto scaled = [&](const QString& column) { return current(db, row, column).toDouble() * uf; };
  if (p.METRIC != 0) {
    for (const QString c : {"STOCK_SIZE", "SAW_kerf", "TOLERANCE"}) row[c] = scaled(c);
  } else if (build25) {
    row["STOCK_SIZE"] = double(p.MAT_STOCK_SIZE[rail] * uf);
    row["TOLERANCE"] = scaled("TOLERANCE");
  } else if (newRowWindowList(st) || kxdList(st)) {
    if (newRowWindowList(st)) {
      row["STOCK_SIZE"] = st.shell.machineRecord.Mfg_Number == Build::Site4
                              ? double(p.MAT_STOCK_SIZE[rail])
                              : qMax(windowStock(remark), 144.0);
    } else {
      const double v = kxdStock(remark);
      if (v != 0 && v != p.MAT_STOCK_SIZE[rail]) p.MAT_STOCK_SIZE[rail] = float(v);
      row["STOCK_SIZE"] = double(p.MAT_STOCK_SIZE[rail]);
    }
    row["TOLERANCE"] = 0.02 * uf;
    row["SAW_kerf"] = double(p.MAT_SAW_KERF[rail] * uf);
    row["TRIM"] = double(p.MAT_TRIM[rail] * uf);
  } else {
    row["SAW_kerf"] = double(p.MAT_SAW_KERF[rail] * uf);
    row["TRIM"] = double(p.MAT_TRIM[rail] * uf);
    row["STOCK_SIZE"] = double(p.MAT_STOCK_SIZE[rail] * uf);
    row["TOLERANCE"] = scaled("TOLERANCE");
  }
  if (!build25) {
    if (st.shell.machineRecord.Mfg_Number == Build::Site16) {
      if (const auto length = listPatternLength(st)) p.MAT_STOCK_SIZE[0] = *length;
      row["STOCK_SIZE"] = double(p.MAT_STOCK_SIZE[0]);
    }
    st.optimizer.MAT_STR_TEMP[rail] = float(Val(current(db, row, "strTEMP").toString()));
    if (st.shell.machineRecord.Mfg_Number == Build::Site2) row["REMARKS"] = "0";
    row["OPTIMIZE"] = toDbYesNo(false);
  }
  return Insert_Material_Row(st, db, row).has_value();
}

// SELECT PART's material step; false on "Material Data Error".
bool selectMaterial(Station& st, int rail, const QString& part, const QString& remark) {
  Parameters& p = st.shell.params;
  OptimizerState& o = st.optimizer;
  loadKnownMaterial(st, rail, part, remark);
  o.OPTIMIZE_AFTER_SELECT = 0;
  if (!p.CUR_PART_NAME[rail].isEmpty()) return true;

  o.OPTIMIZE_AFTER_SELECT = -1;
  const bool build25 = st.shell.machineRecord.Mfg_Number == Build::Site25;
  if (!build25) MsgBox(st.dialogs(), "PART NOT FOUND, PLEASE ENTER MATERIAL PARAMETERS.");
  // The other rail of a two-rail machine runs on while the message waits, and its steps move
  // MATERIAL_AXIS to it: the material screen is opened for this rail.
  o.MATERIAL_AXIS = qint16(rail);
  p.CUR_PART_NAME[rail] = part;
  addUnknownPart(st, rail, part, remark, build25);
  // The operator completes the row on the material screen, whose SELECT PART loads it
  // and optimizes the rail; build 25 loads it at once.
  if (!build25) Show_Material_Screen(st);
  Delay(st.clock(), 0.05);
  if (!partRowExists(st, part)) {
    MsgBox(st.dialogs(), "Material Data Error");
    return false;
  }
  if (build25) {
    Database db;
    RecordSet rs;
    if (openMaterial(st, db, rs) && findPart(rs, part)) loadRow(st, rs, rail);
    o.OPTIMIZE_AFTER_SELECT = 0;
  }
  return true;
}

// One plan spread over both rails: the other rail cuts the same material.
void copyMaterialToOtherRail(Station& st, int rail) {
  if (st.run.BOTH_RAILS == 0) return;
  Parameters& p = st.shell.params;
  const int o = otherRail(rail);
  p.MAT_OFFSET[o] = p.MAT_OFFSET[rail];
  p.MAT_TOLERANCE[o] = p.MAT_TOLERANCE[rail];
  p.CUR_PART_NAME[o] = p.CUR_PART_NAME[rail];
  p.MAT_PART_NAME[o] = p.CUR_PART_NAME[rail];
  p.MAT_STOCK_SIZE[o] = p.MAT_STOCK_SIZE[rail];
  p.MAT_QUANTITY[o] = p.MAT_QUANTITY[rail];
  p.MAT_STOCK_WEIGHT[o] = p.MAT_STOCK_WEIGHT[rail];
  p.MAT_SAW_KERF[o] = p.MAT_SAW_KERF[rail];
  p.MAT_TRIM[o] = p.MAT_TRIM[rail];
  p.MAT_MAX_MULTIPLES[o] = p.MAT_MAX_MULTIPLES[rail];
  p.MAT_REMARKS[o] = p.MAT_REMARKS[rail];
  st.optimizer.GROUP[o] = st.optimizer.GROUP[rail];
  Update_defaults(st);
}

// The handed-over entry leaves the selection; the first one left is selected.
void removeSelectedEntry(Station& st) {
  PartSelectionFill& s = st.cutlists.partSelection;
  const int i = s.index;
  for (QStringList* l : {&s.lstRUN_NAME, &s.lstRUN_FINISH, &s.lstRUN_QTY, &s.lstBATCH})
    if (i >= 0 && i < l->size()) l->removeAt(i);
  s.index = s.lstRUN_NAME.isEmpty() ? -1 : 0;
  if (s.lstRUN_NAME.isEmpty()) st.cutlists.LIST_COMPLETED = 1;
}

int selectionRail(Station& st) {
  if (st.shell.machineRecord.DUAL == 0) st.optimizer.MATERIAL_AXIS = 0;
  return qBound(0, int(st.optimizer.MATERIAL_AXIS), 1);
}

}  // namespace

void Add_List_Row(RailWork& w, const QSqlQuery& q) {
  w.lst_NAME.add(q.value("NAME").toString());
  w.lst_FINISH.add(q.value("FINISH").toString());
  w.LST_OPT.add(SingleText(q.value("LENGTH").toFloat()));
  w.lst_Qty.add(QString::number(qMax(0, q.value("QTY").toInt() - q.value("QTY_CUT").toInt())));
  w.lst_Tag_ID.add(q.value("BIN_INFO").toString());
  w.lst_ORDER.add(q.value("ORDER").toString());
  w.lst_Machine.add(q.value("MACHINE").toString());
  w.lst_REMARKS.add(q.value("REMARKS").toString());
  w.lstPATTERN.add(q.value("PATTERN").toString());
}

bool SELECT_PART(Station& st, const SelectPartChoices& choices) {
  // The optimizer's run lets events run, and the selection is opened and used meanwhile from
  // the production screen: a part handed to a rail now would take the material of a rail
  // whose plan is being made, and that plan would then be cut as this part while this part's
  // entry left the selection unplanned. The guard is only looked at here: the material
  // screen this may open optimizes under its own.
  if (!ExchangeFilesGuard(st)) return false;
  const int rail = selectionRail(st);
  st.shell.params.CANNIBALIZE = choices.cannibalize ? -1 : 0;
  const auto entry = selectedEntry(st);
  st.cutlists.CUR_FINISH = entry ? entry->finish : QString();
  st.cutlists.CUR_BATCH = entry ? entry->batch : QString();
  // Nothing selected: the rail keeps what it holds.
  if (!entry || entry->finish.isEmpty()) return true;

  RunState& run = st.run;
  run.rail[rail].clearPieceLists();
  if (run.BOTH_RAILS != 0) run.rail[otherRail(rail)].clearPieceLists();
  st.optimizer.USE_DROPS = choices.useDrops;
  if (!loadRows(st, rail, *entry, true)) return false;

  const RailWork& w = run.rail[rail];
  // The group's rows are gone (the list changed since GO): no part to find a material for.
  if (w.lst_NAME.isEmpty()) return false;
  if (run.BOTH_RAILS != 0) {
    run.rail[otherRail(rail)].planList = w.planList;
    run.rail[otherRail(rail)].planRecuts = w.planRecuts;
    run.rail[otherRail(rail)].planBatch = w.planBatch;
    run.rail[otherRail(rail)].planJob = w.planJob;
  }
  if (!selectMaterial(st, rail, w.lst_NAME.first(), w.lst_REMARKS.first())) return false;
  copyMaterialToOtherRail(st, rail);
  removeSelectedEntry(st);
  return true;
}

bool Optimize_Selected_Part(Station& st) {
  const int rail = qBound(0, int(st.optimizer.MATERIAL_AXIS), 1);
  Parameters& p = st.shell.params;
  OptimizerState& o = st.optimizer;
  Delay(st.clock(), 0.1);
  if (st.shell.machineRecord.Mfg_Number == Build::Site10)
    st.run.sspnlCAPTION = "VRO3 OPTIMIZER -" + Get_Batch_Tag(st);
  if (st.shell.machineRecord.Mfg_Number == Build::Site16)
    if (const auto length = listPatternLength(st)) p.MAT_STOCK_SIZE[0] = *length;

  const bool study = st.shell.CONTROLLER_TYPE == 1000;
  CutlistsState& c = st.cutlists;
  if (study && (!c.DUAL_LIMITS_ASKED || c.DUAL_MIN_LENGTH == 0)) Ask_Study_Limits(st);

  // Whether the part is optimized here: a part whose material the operator still has to
  // enter is optimized from the material screen.
  const bool optimized = !st.run.rail[rail].lst_NAME.isEmpty() && o.OPTIMIZE_AFTER_SELECT == 0;
  if (st.run.rail[rail].lst_NAME.isEmpty())
    MsgBox(st.dialogs(), "NOTHING TO OPTIMIZE");
  else if (optimized)
    SSCommand5_Click(st, rail);

  // A study station studies every entry of the selection in turn.
  if (study) {
    if (const auto entry = selectedEntry(st)) {
      st.run.sspnlCAPTION = entry->part;
      p.CUR_PART_NAME[rail] = entry->part;
      Move_Selection(st, 1);
      return true;
    }
    QCoreApplication::processEvents();
    MsgBox(st.dialogs(), "RUN COMPLETE");
    QCoreApplication::processEvents();
  }

  if (st.files.exists("manual_run.txt") && o.OPTIMIZE_AFTER_SELECT == 0)
    MsgBox(st.dialogs(), STOCK_USAGE_SUMMARY(st), msgbox::OkOnly, "STOCK LENGTH USAGE");
  // An unattended station runs the part it was handed at once, once it has a plan.
  if (st.shell.CONTROLLER_TYPE == 99 && optimized && o.pressStart) o.pressStart(st);
  return false;
}

MaterialChoice LOAD_OPT_FIELDS(Station& st, const QString& finish) {
  const int rail = selectionRail(st);
  Parameters& p = st.shell.params;
  OptimizerState& o = st.optimizer;
  const auto entry = selectedEntry(st);
  st.cutlists.CUR_FINISH = finish;
  st.cutlists.CUR_BATCH = entry ? entry->batch : QString();
  RailWork& w = st.run.rail[rail];
  w.clearPieceLists();
  if (!entry) return MaterialChoice::Chosen;
  loadRows(st, rail, {entry->part, finish, entry->batch}, false);

  const QString part = w.lst_NAME.first();
  const QString remark = w.lst_REMARKS.first();
  const float uf = unitFactor(st);
  Database db;
  RecordSet rs;
  if (openMaterial(st, db, rs)) {
    p.CUR_PART_NAME[rail].clear();
    if (findPart(rs, part)) {
      loadRow(st, rs, rail);
      if (windowList(st) && st.shell.machineRecord.Mfg_Number != Build::Site4) {
        p.MAT_STOCK_SIZE[rail] = float(windowStock(remark));
        if (p.MAT_STOCK_SIZE[rail] < 100) p.MAT_STOCK_SIZE[rail] = 100;
      }
    }
  }
  rs = RecordSet();
  db.close();

  MaterialChoice choice = MaterialChoice::Chosen;
  if (p.CUR_PART_NAME[rail].isEmpty() && !part.isEmpty()) {
    MsgBox(st.dialogs(), "PART NOT FOUND, PLEASE ENTER MATERIAL PARAMETERS.");
    o.MATERIAL_AXIS = qint16(rail);  // the material screen is this rail's (as in SELECT PART)
    p.CUR_PART_NAME[rail] = part;
    if (!openStationDatabase(db, st, kMaterialDb)) return MaterialChoice::Cancelled;
    QVariantMap row{{"PART_NAME", part}};
    if (const auto slash = slashValues(remark)) {
      row["STOCK_SIZE"] = Val(slash->stock);
      row["SAW_kerf"] = Val(slash->kerf);
    }
    if (p.METRIC != 0) {
      row["STOCK_SIZE"] = Val(Format(p.MAT_STOCK_SIZE[0] * uf, "####"));
      row["SAW_kerf"] = Val(Format(p.MAT_SAW_KERF[0] * uf, "####"));
      if (p.MAT_TOLERANCE[0] == 0) p.MAT_TOLERANCE[0] = 0.015f;
      row["TOLERANCE"] = double(p.MAT_TOLERANCE[0] * uf);
      row["TRIM"] = Val(Format(p.MAT_TRIM[rail] * uf, "###"));
      row["QUANTITY"] = 9999;
    } else {
      if (newRowWindowList(st)) {
        row["STOCK_SIZE"] = st.shell.machineRecord.Mfg_Number == Build::Site4
                                ? double(p.MAT_STOCK_SIZE[rail])
                                : qMax(windowStock(remark), 144.0);
        row["TOLERANCE"] = 0.02 * uf;
        row["SAW_kerf"] = double(p.MAT_SAW_KERF[rail] * uf);
        row["TRIM"] = double(p.MAT_TRIM[rail] * uf);
      } else {
        row["STOCK_SIZE"] = double(p.MAT_STOCK_SIZE[rail] * uf);
        row["TOLERANCE"] = current(db, row, "TOLERANCE").toDouble() * uf;
      }
      if (st.shell.machineRecord.Mfg_Number != Build::Site13) row["QUANTITY"] = 9999;
    }
    if (p.MAT_STOCK_WEIGHT[0] == 0) p.MAT_STOCK_WEIGHT[0] = 1;
    row["OFFSET"] = 0;
    row["Stock_Weight"] = p.MAT_STOCK_WEIGHT[rail];
    row["MAX_MULTIPLES"] = p.MAT_MAX_MULTIPLES[rail];
    const QVariant remarks = current(db, row, "REMARKS");
    p.MAT_REMARKS[rail] = remarks.isNull() ? QStringLiteral("_") : remarks.toString();
    o.GROUP[rail] = 1;
    row["GROUP"] = o.GROUP[0];
    o.MAT_STR_TEMP[rail] = float(Val(current(db, row, "strTEMP").toString()));
    if (st.shell.machineRecord.Mfg_Number == Build::Site2) row["REMARKS"] = "0";
    row["OPTIMIZE"] = toDbYesNo(false);
    Insert_Material_Row(st, db, row);
    db.close();

    Show_Material_Screen(st);
    Delay(st.clock(), 0.05);
    if (!partRowExists(st, part)) {
      MsgBox(st.dialogs(), "Material Data Error");
      return MaterialChoice::Cancelled;
    }
    choice = o.waitForMaterialChoice(st.clock());
  }
  removeSelectedEntry(st);
  return choice;
}

void Move_Selection(Station& st, int step) {
  PartSelectionFill& s = st.cutlists.partSelection;
  const int to = s.index + step;
  if (s.index >= 0 && to >= 0 && to < s.lstRUN_NAME.size()) s.index = to;
}
