#include "optimizer/material.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "optimizer/drop_racks.h"
#include "optimizer/frm_material.h"
#include "platform/db/record_set.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/keypad.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "shell/parameter_files.h"

namespace {

constexpr const char* kMaterialDb = "MATERIAL.MDB";
constexpr const char* kTable = "EXTRUSION";

int axisOf(Station& st) {
  return qBound(0, int(st.optimizer.MATERIAL_AXIS), 3);
}
float unitFactor(Station& st) {
  const float f = st.shell.params.UNIT_FACTOR;
  return f > 0 ? f : 1.0f;
}

// A column read as text; empty for a null, missing or unreadable column.
QString text(RecordSet& rs, const char* column) {
  const QVariant v = rs.value(column);
  return v.isNull() || !v.isValid() ? QString() : v.toString();
}
float number(RecordSet& rs, const char* column) {
  return float(rs.value(column).toDouble());
}
// A count column read into its 16-bit value: one beyond that range (a master written
// elsewhere) is the nearest value it holds, never wrapped round to another count.
qint16 count(RecordSet& rs, const char* column) {
  return qint16(std::clamp<qint32>(RoundHalfEven(rs.value(column).toDouble()), -32768, 32767));
}

bool openMaterial(Station& st, Database& db, RecordSet& rs) {
  if (!openStationDatabase(db, st, kMaterialDb)) {
    Write_Error_Log(st, QStringLiteral("MATERIAL.MDB: %1").arg(db.lastError().description));
    return false;
  }
  if (!rs.openTable(db, kTable)) {
    Write_Error_Log(st, QStringLiteral("EXTRUSION: %1").arg(rs.lastError().description));
    return false;
  }
  return true;
}

bool findPart(RecordSet& rs, const QString& name) {
  if (rs.count() == 0) return false;
  rs.moveFirst();
  return rs.findFirst("PART_NAME = ?", {name});
}

}  // namespace

std::optional<qint64> Material_Name_Row(Database& db, const QString& name, qint64 exceptRowId) {
  const QVariant row = db.scalar(
      "SELECT rowid FROM EXTRUSION WHERE PART_NAME = ? AND rowid <> ? ORDER BY rowid LIMIT 1",
      {name, exceptRowId});
  if (row.isNull()) return std::nullopt;
  return row.toLongLong();
}

void Material_Name_Taken(Station& st, const QString& name) {
  MsgBox(st.dialogs(), "PART " + name + " IS ALREADY IN THE MATERIAL LIST.", msgbox::Critical,
         "MATERIAL SELECTION");
}

namespace {

// A rack's accepted products with every entry of `from` (letter case aside) replaced by `to`;
// the other entries, their spacing and the closing comma as they were.
QString renamedProducts(const QString& products, const QString& from, const QString& to) {
  QStringList entries = products.split(',');
  for (QString& e : entries)
    if (e.trimmed().compare(from, Qt::CaseInsensitive) == 0) e = to;
  return entries.join(',');
}

bool isRackKeyword(const QString& name) {
  return name.trimmed().compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0 ||
         name.trimmed().compare(QLatin1String("STOCK"), Qt::CaseInsensitive) == 0;
}

// The drops and accepted products of every rack of `db` from part `from` to part `to`.
bool renameInRacks(Database& db, const QString& from, const QString& to) {
  const bool products = !isRackKeyword(from) && !isRackKeyword(to);
  for (const QString& rack : List_Racks(db)) {
    const QString table = quoteIdentifier(rack);
    if (db.hasColumn(rack, QStringLiteral("NAME")) &&
        !db.exec(QStringLiteral("UPDATE %1 SET NAME = ? WHERE NAME = ?").arg(table), {to, from}))
      return false;
    if (!products || !db.hasColumn(rack, QStringLiteral("Acceptable_Products"))) continue;
    QStringList lists;
    {
      auto q = db.select(QStringLiteral("SELECT DISTINCT Acceptable_Products FROM %1 "
                                        "WHERE Acceptable_Products IS NOT NULL")
                             .arg(table));
      if (!q) return false;
      while (q->next()) lists << q->value(0).toString();
    }
    for (const QString& list : lists) {
      const QString renamed = renamedProducts(list, from, to);
      if (renamed != list && !db.exec(QStringLiteral("UPDATE %1 SET Acceptable_Products = ? "
                                                     "WHERE Acceptable_Products = ?")
                                          .arg(table),
                                      {renamed, list}))
        return false;
    }
  }
  return true;
}

}  // namespace

bool Rename_Material_Part(Station& st, qint64 rowId, const QString& newName, QString& error) {
  // Opened on the racks with the master attached, so that the racks are listed as every
  // rack routine lists them; a station without racks renames the part alone.
  const QString racksPath = stationDatabasePath(st, kDropBinsDatabase);
  const bool racks = !racksPath.isEmpty() && QFileInfo::exists(racksPath);
  const QString schema = racks ? QStringLiteral("material") : QString();
  Database db;
  const bool opened = racks ? db.open(racksPath, stationPathMapper(st)) &&
                                  db.attach(stationDatabasePath(st, kMaterialDb), schema)
                            : openStationDatabase(db, st, kMaterialDb);
  if (!opened) {
    error = db.lastError().description;
    return false;
  }
  const QString extrusion = qualifiedTable(schema, kTable);
  const QVariant old =
      db.scalar(QStringLiteral("SELECT PART_NAME FROM %1 WHERE rowid = ?").arg(extrusion), {rowId});
  const QString from = old.isNull() ? QString() : old.toString();
  // Racks follow only a name that leaves the master: another row of it keeps its drops. The
  // name ADD gives every new row is no profile's yet: naming such a row takes no drops.
  const bool carry =
      racks && !from.trimmed().isEmpty() && !newName.trimmed().isEmpty() && from != newName &&
      from.compare(QLatin1String("PART"), Qt::CaseInsensitive) != 0 &&
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PART_NAME = ? AND rowid <> ?")
                    .arg(extrusion),
                {from, rowId})
              .toInt() == 0;
  bool ok = db.transaction() &&
            db.exec(QStringLiteral("UPDATE %1 SET PART_NAME = ? WHERE rowid = ?").arg(extrusion),
                    {newName, rowId});
  if (ok && carry) ok = renameInRacks(db, from, newName);
  if (ok) ok = db.commit();
  if (!ok) {
    error = db.lastError().description;
    db.rollback();
    Write_Error_Log(st, QStringLiteral("Rename %1 to %2: %3").arg(from, newName, error));
  }
  return ok;
}

void LoadMaterialRow(Station& st, RecordSet& row, MaterialLoader loader, const QString& name) {
  Parameters& p = st.shell.params;
  OptimizerState& o = st.optimizer;
  const int ax = axisOf(st);
  const float uf = unitFactor(st);

  p.CUR_PART_NAME[ax] = name.isNull() ? text(row, "PART_NAME") : name;
  p.MAT_PART_NAME[ax] = p.CUR_PART_NAME[ax];
  p.MAT_OFFSET[ax] = number(row, "OFFSET") / uf;
  p.MAT_TOLERANCE[ax] = number(row, "TOLERANCE") / uf;
  p.MAT_STOCK_SIZE[ax] = number(row, "STOCK_SIZE") / uf;
  p.MAT_TRIM[ax] = number(row, "TRIM") / uf;
  if (loader == MaterialLoader::SelectPart && st.shell.machineRecord.DUAL == 1) {
    // The material screen's choice sets both saws of a two-saw machine.
    p.MAT_SAW_KERF[0] = number(row, "SAW_kerf") / uf;
    p.MAT_SAW_KERF[1] = float(Val(text(row, "INFO"))) / uf;
  } else {
    p.MAT_SAW_KERF[ax] = number(row, "SAW_kerf") / uf;
  }
  p.MAT_QUANTITY[ax] = count(row, "QUANTITY");
  p.MAT_STOCK_WEIGHT[ax] = count(row, "Stock_Weight");
  p.MAT_MAX_MULTIPLES[ax] = count(row, "MAX_MULTIPLES");
  const bool takesGroup = loader == MaterialLoader::SelectPart ||
                          loader == MaterialLoader::LoadPart || loader == MaterialLoader::LoadPart2;
  if (takesGroup) o.GROUP[ax] = count(row, "GROUP");

  const QVariant remarks = row.value("REMARKS");
  const bool noRemarks = remarks.isNull() || !remarks.isValid();
  switch (loader) {
    case MaterialLoader::SelectPart:
    case MaterialLoader::Activate:
      if (!noRemarks) p.MAT_REMARKS[ax] = remarks.toString();
      break;
    case MaterialLoader::Copy:
      p.MAT_REMARKS[ax] = noRemarks || remarks.toString().isEmpty() ? " " : remarks.toString();
      break;
    case MaterialLoader::LoadPart:
    case MaterialLoader::LoadPart2:
      p.MAT_REMARKS[ax] = noRemarks ? QString() : remarks.toString();
      break;
  }
  // A database without the added columns: these reads fail and the load goes on.
  if (loader != MaterialLoader::Copy) {
    const QVariant optimize = row.value("OPTIMIZE");
    if (optimize.isValid()) o.MAT_OPTIMIZE[ax] = optimize.toInt() != 0 ? -1 : 0;
  }
  if (loader == MaterialLoader::SelectPart || loader == MaterialLoader::LoadPart2) {
    const QVariant temp = row.value("strTEMP");
    if (temp.isValid())
      o.MAT_STR_TEMP[ax] = float(Val(temp.isNull() ? QString() : temp.toString()));
  }
  if (loader != MaterialLoader::Copy) Update_defaults(st);
}

std::optional<qint64> Insert_Material_Row(Station& st, Database& db, const QVariantMap& values) {
  QStringList names, marks;
  QVariantList bound;
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (!db.hasColumn(kTable, it.key())) continue;
    names << quoteIdentifier(it.key());
    marks << "?";
    bound << it.value();
  }
  // A table without any of the given columns (or no table at all) still gets a statement
  // that names it, so a failure says which table.
  const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO EXTRUSION DEFAULT VALUES")
                                      : "INSERT INTO EXTRUSION (" + names.join(", ") +
                                            ") VALUES (" + marks.join(", ") + ")";
  if (!db.exec(sql, bound)) {
    Write_Error_Log(st, "EXTRUSION: " + db.lastError().description);
    return std::nullopt;
  }
  return db.scalar("SELECT last_insert_rowid()").toLongLong();
}

void LOAD_PART_MATERIAL(Station& st, const QString& partName) {
  Database db;
  RecordSet rs;
  if (!openMaterial(st, db, rs)) return;
  st.shell.params.CUR_PART_NAME[axisOf(st)].clear();
  if (!findPart(rs, partName)) return;
  LoadMaterialRow(st, rs, MaterialLoader::LoadPart);
}

namespace {

bool isWindowList(Station& st) {
  return st.shell.machineRecord.WND_LIST_MODE != 0 ||
         st.shell.params.MERGE_MASK.compare("*.WND", Qt::CaseInsensitive) == 0;
}

// The stock length of a window list: the third "^" field of the first rail-1 remark.
float windowListStock(Station& st) {
  return float(Val(EXTRACT(st.run.rail[0].lst_REMARKS.first(), 3, "^")));
}

}  // namespace

void LOAD_PART_MATERIAL2(Station& st, const QString& partName) {
  Parameters& p = st.shell.params;
  OptimizerState& o = st.optimizer;
  const int build = st.shell.machineRecord.Mfg_Number;
  {
    Database db;
    RecordSet rs;
    if (!openMaterial(st, db, rs)) return;
    if (findPart(rs, partName)) {
      LoadMaterialRow(st, rs, MaterialLoader::LoadPart2);
      const int ax = axisOf(st);
      if (isWindowList(st) && build != Build::Site4) {
        const float stock = windowListStock(st);
        if (stock != p.MAT_STOCK_SIZE[ax]) p.MAT_STOCK_SIZE[ax] = stock;
        if (p.MAT_STOCK_SIZE[ax] < 100) p.MAT_STOCK_SIZE[ax] = 100;
      }
      Update_defaults(st);
      o.OPTIMIZE_AFTER_SELECT = 0;
      return;
    }
    p.CUR_PART_NAME[axisOf(st)].clear();
    o.OPTIMIZE_AFTER_SELECT = -1;
    if (build == Build::Site25) return;
    MsgBox(st.dialogs(), "PART NOT FOUND, PLEASE ENTER MATERIAL PARAMETERS.");
    o.MATERIAL_AXIS = 0;
    p.CUR_PART_NAME[0] = partName;

    // A new row for the part, from the table's defaults and the current values.
    const float uf = unitFactor(st);
    if (!rs.addNew()) return;
    rs.setValue("PART_NAME", partName);
    if (p.METRIC != 0) {
      for (const char* c : {"STOCK_SIZE", "SAW_kerf", "TOLERANCE"}) {
        const QList<ColumnDef> cols = db.columns(kTable);
        for (const ColumnDef& d : cols)
          if (d.name.compare(c, Qt::CaseInsensitive) == 0)
            rs.setValue(c, d.defaultValue.toDouble() * uf);
      }
    } else if (!isWindowList(st)) {
      rs.setValue("STOCK_SIZE", p.MAT_STOCK_SIZE[0]);
    } else {
      float stock = p.MAT_STOCK_SIZE[0];
      if (build != Build::Site4) stock = std::max(windowListStock(st), 144.0f);
      rs.setValue("STOCK_SIZE", stock);
      rs.setValue("TOLERANCE", 0.02);
      rs.setValue("SAW_kerf", p.MAT_SAW_KERF[0]);
      rs.setValue("TRIM", p.MAT_TRIM[0]);
    }
    if (build == Build::Site2) rs.setValue("REMARKS", "0");
    rs.setValue("OPTIMIZE", toDbYesNo(false));
    if (!rs.update()) {
      Write_Error_Log(st, QStringLiteral("EXTRUSION: %1").arg(rs.lastError().description));
      return;
    }
    o.MAT_STR_TEMP[0] = 0;
  }
  Show_Material_Screen(st);
  o.waitForMaterialChoice(st.clock());
}

namespace {

// The keypad's answer for request 73 as a decimal; nothing when the keypad was left.
std::optional<double> keypadLength(Station& st, const QString& heading) {
  Request_Keypad(st, 73);
  if (!Show_Keypad(st, {73, heading})) return std::nullopt;
  return Typed_Length(st.services.DIALOG_RESULT);
}

}  // namespace

bool Adjust_Part_OFFSET(Station& st, const QString& PT_NAME, int Index) {
  const int ax = qBound(0, Index, 3);
  const auto typed = keypadLength(st, "ENTER OFFSET CORRECTION");
  if (!typed) return false;
  // Typed in the display unit, as every length on the station: millimetres when METRIC
  // is set (taken as inches, a correction of 2 mm moved the offset by 2 in.).
  const float uf = unitFactor(st);
  const double correction = Val(Format(*typed, "##.0##")) / uf;
  Database db;
  RecordSet rs;
  if (!openMaterial(st, db, rs)) return false;
  if (!findPart(rs, PT_NAME)) {
    MsgBox(st.dialogs(), "Unable to correct offset.");
    return false;
  }
  const double offset = st.shell.params.MAT_OFFSET[ax] + correction;
  if (!rs.edit() || !rs.setValue("OFFSET", float(offset * uf)) || !rs.update()) {
    Write_Error_Log(st, QStringLiteral("EXTRUSION: %1").arg(rs.lastError().description));
    return false;
  }
  st.shell.params.MAT_OFFSET[ax] = number(rs, "OFFSET") / uf;
  return true;
}

qint16 Adjust_OFFSET(Station& st, const QString& PT_NAME, const QString& Expected_Size, int Index) {
  const int ax = qBound(0, Index, 3);
  const auto typed = keypadLength(st, "ENTER MEASURED LENGTH.");
  if (!typed) return 0;
  const double measured = *typed;
  const double expected = Val(Expected_Size);
  const float uf = unitFactor(st);
  {
    Database db;
    RecordSet rs;
    if (!openMaterial(st, db, rs)) return 0;
    if (!findPart(rs, PT_NAME)) {
      MsgBox(st.dialogs(), "Unable to correct offset.");
    } else {
      const double offset = Val(Format(number(rs, "OFFSET") + expected - measured, "#.000"));
      if (!rs.edit() || !rs.setValue("OFFSET", float(offset)) || !rs.update()) {
        Write_Error_Log(st, QStringLiteral("EXTRUSION: %1").arg(rs.lastError().description));
        return 0;
      }
      st.shell.params.MAT_OFFSET[ax] = number(rs, "OFFSET") / uf;
    }
  }
  if (measured > expected) return 0;
  Refile_Measured_Stock(st, float(measured), PT_NAME, ax);
  return -1;
}

void CHANGE_MATERIAL_PARAMETERS(Station& st, const QString& dPART, const QString& dSTOCK_SIZE,
                                const QString& dKerf) {
  Database db;
  RecordSet rs;
  if (!openMaterial(st, db, rs) || !findPart(rs, dPART)) return;
  if (!rs.edit() || !rs.setValue("SAW_kerf", Val(dKerf)) ||
      !rs.setValue("STOCK_SIZE", Val(dSTOCK_SIZE)) || !rs.update())
    Write_Error_Log(st, QStringLiteral("EXTRUSION: %1").arg(rs.lastError().description));
}

QString GET_Match_Name(Station& st, const QString& partName) {
  Database db;
  if (!openStationDatabase(db, st, kMaterialDb)) return {};
  const QVariant v = db.scalar("SELECT REMARKS FROM EXTRUSION WHERE PART_NAME = ?", {partName});
  return v.isNull() ? QString() : v.toString();
}

QString GET_Match_Parts(Station& st) {
  Database db;
  if (!openStationDatabase(db, st, kMaterialDb)) return {};
  auto q = db.select("SELECT REMARKS FROM EXTRUSION WHERE REMARKS <> ''");
  QString out;
  if (!q) return out;
  while (q->next()) out += q->value(0).toString() + QChar(250);
  return out;
}

float GET_DROP_ADJUST(Station& st, const QString& partName) {
  Database db;
  if (!openStationDatabase(db, st, kMaterialDb)) return 0;
  if (!db.hasColumn(kTable, "DROP_ADJUST")) return 0;
  const QVariant v = db.scalar("SELECT DROP_ADJUST FROM EXTRUSION WHERE PART_NAME = ?", {partName});
  return v.isNull() ? 0.0f : float(Val(v.toString()));
}
