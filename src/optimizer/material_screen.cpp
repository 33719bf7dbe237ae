#include "optimizer/material_screen.h"

#include "optimizer/material.h"
#include "optimizer/optimize_command.h"
#include "platform/db/record_set.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "shell/builds.h"
#include "shell/parameter_files.h"

namespace {

constexpr const char* kMaterialDb = "MATERIAL.MDB";
// Every row of the grid, in the grid's order; the row id rides along under its own name.
constexpr const char* kRowsInNameOrder =
    "SELECT rowid AS material_row, * FROM EXTRUSION ORDER BY PART_NAME, rowid";

int materialAxis(Station& st) {
  return qBound(0, int(st.optimizer.MATERIAL_AXIS), 3);
}
float unitFactor(Station& st) {
  const float f = st.shell.params.UNIT_FACTOR;
  return f > 0 ? f : 1.0f;
}

bool openMaterial(Station& st, Database& db) {
  if (openStationDatabase(db, st, kMaterialDb)) return true;
  Write_Error_Log(st, "MATERIAL.MDB: " + db.lastError().description);
  MsgBox(st.dialogs(), db.lastError().description, msgbox::Critical, "MATERIAL SELECTION");
  return false;
}

// On a two-saw machine every row without a second kerf takes the first, as the screen's
// load does.
bool fillSecondKerfs(Database& db) {
  return db.exec("UPDATE EXTRUSION SET INFO = SAW_kerf WHERE INFO IS NULL");
}

// Adds a row with the given values; its row id, nothing (after a message) on failure. On a
// two-saw machine the new row's second kerf is its first, as if the screen had been loaded
// again: chosen at once it would have cut saw 2 with no kerf.
std::optional<qint64> insertRow(Station& st, Database& db, const QVariantMap& values) {
  const auto added = Insert_Material_Row(st, db, values);
  if (!added)
    MsgBox(st.dialogs(), db.lastError().description, msgbox::Critical, "MATERIAL SELECTION");
  else if (st.shell.machineRecord.DUAL == 1 && !fillSecondKerfs(db))
    Write_Error_Log(st, "EXTRUSION: " + db.lastError().description);
  return added;
}

// The row of `rowId` as a read-only set; empty when there is none.
bool openRow(Database& db, RecordSet& rs, qint64 rowId) {
  return rs.openSql(db, "SELECT * FROM EXTRUSION WHERE rowid = ?", {rowId}) && rs.count() > 0;
}

// A new part is offered as much mill stock as a chosen one (SELECT PART sets 9999 in every
// row), as the part selection's new rows are. Left at the table's 0, OPTIMIZE refused it as out
// of stock until something happened to be chosen on this screen.
QVariantMap newPart(Station& st, QVariantMap values) {
  if (st.shell.machineRecord.Mfg_Number != Build::Site13) values.insert("QUANTITY", 9999);
  return values;
}

}  // namespace

void Verify_Saw_KERFS(Station& st) {
  Database db;
  if (!openStationDatabase(db, st, kMaterialDb) || !fillSecondKerfs(db))
    Write_Error_Log(st, "Verify_Saw_KERFS: " + db.lastError().description);
}

MaterialLookup Material_Lookup(Station& st) {
  Parameters& p = st.shell.params;
  const int ax = materialAxis(st);
  const QString wanted = p.CUR_PART_NAME[ax].trimmed();
  // Rows added while the screen stayed loaded (a part the selection did not find) get their
  // second kerf as a load gives it.
  if (st.shell.machineRecord.DUAL == 1) Verify_Saw_KERFS(st);
  if (wanted.isEmpty()) return {};
  Database db;
  if (!openMaterial(st, db)) return {};
  {
    RecordSet rs;
    if (rs.openSql(db, kRowsInNameOrder) && rs.count() > 0) {
      rs.moveFirst();
      const auto sameName = [&] {
        return rs.value("PART_NAME").toString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
      };
      // The first row is made current as it is; any other match is loaded.
      if (sameName()) return {};
      for (rs.moveNext(); !rs.isEOF(); rs.moveNext()) {
        if (!sameName()) continue;
        LoadMaterialRow(st, rs, MaterialLoader::Activate);
        return {rs.value("material_row").toLongLong()};
      }
    }
  }

  MsgBox(st.dialogs(), "PART NOT FOUND, PLEASE ENTER MATERIAL PARAMETERS.");
  // On the production screen the new row takes the part as the rail's piece lists hold it.
  QString name = wanted;
  if (st.shell.CURRENT_SCREEN == 3 && ax < int(st.run.rail.size()) &&
      !st.run.rail[ax].lst_NAME.first().trimmed().isEmpty())
    name = st.run.rail[ax].lst_NAME.first().trimmed();
  const int current = qBound(0, int(st.machine.CURRENT_AXIS), 3);
  const float uf = unitFactor(st);
  const auto added = insertRow(st, db,
                               newPart(st, {{"PART_NAME", name.toUpper()},
                                            {"TRIM", double(p.MAT_TRIM[current] * uf)},
                                            {"SAW_kerf", double(p.MAT_SAW_KERF[current] * uf)}}));
  if (!added) return {};
  return {added, true};
}

void Select_Material(Station& st, qint64 rowId) {
  Database db;
  if (openMaterial(st, db)) {
    RecordSet rs;
    if (openRow(db, rs, rowId)) {
      const QString name = rs.value("PART_NAME").toString().trimmed();
      LoadMaterialRow(st, rs, MaterialLoader::SelectPart, name);
      // The row's own switch says whether its lists are optimized.
      const QVariant optimize = rs.value("OPTIMIZE");
      if (st.shell.machineRecord.Program_Ver > 2 && optimize.isValid())
        st.shell.params.OPTIMIZE = fromDbYesNo(optimize) ? -1 : 0;
    }
  }
  Update_defaults(st);
  if (db.isOpen() && !db.exec("UPDATE EXTRUSION SET QUANTITY = 9999"))
    Write_Error_Log(st, "EXTRUSION: " + db.lastError().description);
}

void Finish_Material_Choice(Station& st) {
  OptimizerState& o = st.optimizer;
  o.MATERIAL_SELECT_CANCELLED = false;
  o.MATERIAL_SELECT_PENDING = 0;
  // The rail chosen for, before the wait lets the other rail of a two-rail machine step on.
  const int rail = o.MATERIAL_AXIS;
  Delay(st.clock(), 0.1);
  if (o.OPTIMIZE_AFTER_SELECT != 0) {
    o.OPTIMIZE_AFTER_SELECT = 0;
    // The production screen comes to the front and shows the plan as it is made.
    Open_Screen(st, screen::kProduction);
    SSCommand5_Click(st, rail);
  }
  st.shell.machineRecord.Offset_Correction = 0;
}

void Cancel_Material_Choice(Station& st) {
  OptimizerState& o = st.optimizer;
  if (o.MATERIAL_SELECT_PENDING != -1) return;
  o.MATERIAL_SELECT_CANCELLED = true;
  o.OPTIMIZE_AFTER_SELECT = 0;
  o.MATERIAL_SELECT_PENDING = 0;
}

std::optional<qint64> Add_Material(Station& st) {
  const Parameters& p = st.shell.params;
  const float uf = unitFactor(st);
  Database db;
  if (!openMaterial(st, db)) return std::nullopt;
  return insertRow(st, db,
                   newPart(st, {{"PART_NAME", "PART"},
                                {"STOCK_SIZE", double(p.MAT_STOCK_SIZE[0] * uf)},
                                {"SAW_kerf", double(p.MAT_SAW_KERF[0] * uf)},
                                {"TRIM", double(p.MAT_TRIM[0] * uf)}}));
}

std::optional<qint64> Copy_Material(Station& st, qint64 rowId) {
  if (MsgBox(st.dialogs(), "Do you want to copy this record?", msgbox::YesNo, "CONFIRM COPY") !=
      msgbox::Yes)
    return std::nullopt;
  Database db;
  if (!openMaterial(st, db)) return std::nullopt;
  RecordSet rs;
  if (!openRow(db, rs, rowId)) return std::nullopt;

  // The row goes through the record of the axis, as every copy did; the axis keeps the
  // material it had, since nothing was chosen for it.
  const int ax = materialAxis(st);
  const float uf = unitFactor(st);
  const Parameters kept = st.shell.params;
  LoadMaterialRow(st, rs, MaterialLoader::Copy);
  const Parameters& r = st.shell.params;
  QVariantMap copy{{"OFFSET", double(r.MAT_OFFSET[ax] * uf)},
                   {"TOLERANCE", double(r.MAT_TOLERANCE[ax] * uf)},
                   {"STOCK_SIZE", double(r.MAT_STOCK_SIZE[ax] * uf)},
                   {"SAW_kerf", double(r.MAT_SAW_KERF[ax] * uf)},
                   {"TRIM", double(r.MAT_TRIM[ax] * uf)},
                   {"QUANTITY", r.MAT_QUANTITY[ax]},
                   {"Stock_Weight", r.MAT_STOCK_WEIGHT[ax]},
                   {"MAX_MULTIPLES", r.MAT_MAX_MULTIPLES[ax]},
                   {"REMARKS", r.MAT_REMARKS[ax]}};
  const QString proposed = r.CUR_PART_NAME[ax];
  st.shell.params = kept;

  const QString typed = InputBox(st.dialogs(), "Enter the New Part Name.", "COPY PART", proposed);
  if (typed.trimmed().isEmpty()) return std::nullopt;
  // Looked up as it is stored: the master tells apart only the case of A to Z, so an accented
  // name typed in small letters (éclair) passed for free and was stored as a second ÉCLAIR.
  const QString name = typed.trimmed().toUpper();
  copy.insert("PART_NAME", name);
  if (Material_Name_Row(db, name)) {
    Material_Name_Taken(st, name);
    return std::nullopt;
  }
  return insertRow(st, db, copy);
}

bool Delete_Material(Station& st, qint64 rowId) {
  if (MsgBox(st.dialogs(), "Do you want to delete this record?", msgbox::YesNo,
             "CONFIRM DELETION") != msgbox::Yes)
    return false;
  Database db;
  if (!openMaterial(st, db)) return false;
  if (!db.exec("DELETE FROM EXTRUSION WHERE rowid = ?", {rowId})) {
    MsgBox(st.dialogs(), db.lastError().description, msgbox::Critical, "MATERIAL SELECTION");
    return false;
  }
  return db.rowsAffected() > 0;
}

std::optional<qint64> Search_Material(Station& st) {
  const QString typed = InputBox(st.dialogs(), "Please Enter the Part Name");
  Database db;
  if (!openMaterial(st, db)) return std::nullopt;
  // The names are compared here, without regard to the case of any letter: the database's
  // comparison knows only A to Z, and é found no ÉCLAIR the screen had stored in capitals.
  auto q = db.select(
      "SELECT rowid, PART_NAME FROM EXTRUSION WHERE PART_NAME IS NOT NULL "
      "ORDER BY PART_NAME, rowid");
  while (q && q->next())
    if (q->value(1).toString().startsWith(typed, Qt::CaseInsensitive))
      return q->value(0).toLongLong();
  return std::nullopt;
}

bool Global_Kerf_Change(Station& st) {
  // Proposed in the unit the rows hold, so that accepting it keeps every kerf.
  const float proposed = st.shell.params.MAT_SAW_KERF[0] * unitFactor(st);
  const QString typed = InputBox(st.dialogs(), "ENTER THE KERF FOR ALL MATERIALS.",
                                 "GLOBAL KERF CHANGE", SingleText(proposed))
                            .trimmed();
  // A kerf written as a fraction (1/8) goes in as its decimal, also into INFO, which is
  // read as a number.
  QString decimal = typed;
  GET_DECIMAL(decimal);
  const auto kerf = StrictDouble(decimal);
  if (!kerf) {
    if (!typed.isEmpty()) MsgBox(st.dialogs(), "\"" + typed + "\" IS NOT A NUMBER.");
    return false;
  }
  // A negative kerf would let the optimizer plan more than the stick holds.
  if (*kerf < 0) {
    MsgBox(st.dialogs(), "\"" + typed + "\" CANNOT BE NEGATIVE.");
    return false;
  }
  Database db;
  if (!openMaterial(st, db)) return false;
  if (!db.exec("UPDATE EXTRUSION SET SAW_kerf = ?, INFO = ?", {*kerf, decimal})) {
    MsgBox(st.dialogs(), db.lastError().description, msgbox::Critical, "MATERIAL SELECTION");
    return false;
  }
  return true;
}
