#include "optimizer/material_grid.h"

#include <cmath>

#include "optimizer/material.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

constexpr const char* kMaterialDb = "MATERIAL.MDB";

bool isOneOf(const QString& field, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (field.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Numeric columns that the grid stores as typed (a number, or refused); the lengths among
// them may be written with a fraction.
bool isPlainNumber(const QString& field) {
  return isOneOf(field, {"QUANTITY", "Stock_Weight"});
}
bool isPlainLength(const QString& field) {
  return isOneOf(field, {"TOLERANCE", "MIN_OPT_LENGTH", "MAX_OPT_LENGTH"});
}

bool isYesNo(const MaterialGridColumn& c) {
  return c.checkBox || !c.onOff.isEmpty();
}

}  // namespace

QList<MaterialGridColumn> Material_Grid_Columns(Station& st) {
  const auto& m = st.shell.machineRecord;
  const bool twoSaws = m.DUAL == 1;
  QList<MaterialGridColumn> c;
  const auto add = [&c](const char* field, const QString& caption, int widthTwips = 0,
                        const char* tip = "") -> MaterialGridColumn& {
    MaterialGridColumn column;
    column.field = field;
    column.caption = caption;
    column.widthTwips = widthTwips;
    column.tip = tip;
    c.append(column);
    return c.last();
  };
  add("PART_NAME", "PART NAME");
  if (m.Mfg_Number != Build::Site25) add("STOCK_SIZE", "STOCK SIZE");
  QString kerf = twoSaws ? "KERF - AXIS 1" : "KERF";
  if (m.Mfg_Number == Build::Site11) kerf = "MULT.";
  add("SAW_kerf", kerf, twoSaws ? 1500 : 0);
  if (twoSaws) add("INFO", "KERF - AXIS 2", 1500);
  add("OFFSET", "OFFSET");
  add("TRIM", "TRIM");
  add("MAX_MULTIPLES", "MULTIPLES");
  add("GROUP", m.Fabricate == 5 ? "Fabrication" : "MULTIPLIER");
  if (m.Mfg_Number == Build::Site25 && m.Machine_TYPE == 1) add("REMARKS", "MATCH PART");
  if (m.Mfg_Number == Build::Site25) add("strTEMP", "LBL QTY", 1000);
  add("MIN_OPT_LENGTH", "MAX WASTE", 1500, "Enter the Maximum Waste");
  add("MAX_OPT_LENGTH", "Target Size", 1500, "Enter the Minimum Drop Size");
  add("COMMON_SIZE_LIST", "Common Sizes", 2500,
      "Add Favorite Sizes separated by comma ex. 36,48,54");
  add("CUT_DROP", "Cut Drop", 1500,
      "Check this box to have the drop cut to the nearest favorite size.")
      .checkBox = true;
  if (m.Mfg_Number == Build::Site12) add("strTEMP", "DRILL OFFSET", 1500);
  add("OPTIMIZE", "SP Label").onOff = "On/Off";
  return c;
}

std::optional<QVariant> Material_Cell_Value(const QString& field, const QString& typed) {
  if (isOneOf(field, {"PART_NAME", "REMARKS"})) return typed.trimmed().toUpper();
  if (isOneOf(field, {"STOCK_SIZE", "SAW_kerf", "OFFSET", "TRIM"})) return Typed_Length(typed);
  if (isOneOf(field, {"INFO"})) return PlainForm(Typed_Length(typed));
  if (isOneOf(field, {"strTEMP"})) {
    // A drill offset (build 12) written with a fraction: its decimal, as it is read as a
    // number. Other texts as typed.
    QString text = typed.trimmed();
    return GET_DECIMAL(text);
  }
  if (isOneOf(field, {"MAX_MULTIPLES", "GROUP"})) return qMax(1, RoundHalfEven(Val(typed)));
  if (isOneOf(field, {"COMMON_SIZE_LIST"})) {
    // The drop-first rework reads each size as a plain number (36 1/2 read as 361): a size
    // written with a fraction goes in as its decimal.
    QStringList sizes = typed.split(',');
    for (QString& size : sizes) {
      size = size.trimmed();
      GET_DECIMAL(size);
    }
    return sizes.join(',');
  }
  if (isPlainNumber(field) || isPlainLength(field)) {
    if (typed.trimmed().isEmpty()) return QVariant();
    QString text = typed;
    const auto n = StrictDouble(isPlainLength(field) ? GET_DECIMAL(text) : text);
    if (!n) return std::nullopt;
    return *n;
  }
  return typed;
}

MaterialGridModel::MaterialGridModel(Station& st, QObject* parent)
    : QAbstractTableModel(parent), st_(st) {
  reload();
}

void MaterialGridModel::reload() {
  beginResetModel();
  ids_.clear();
  rows_.clear();
  columns_.clear();
  Database db;
  if (openStationDatabase(db, st_, kMaterialDb)) {
    // A database without the columns that the start-up adds shows what it has.
    QStringList fields;
    for (const MaterialGridColumn& c : Material_Grid_Columns(st_)) {
      if (!db.hasColumn("EXTRUSION", c.field)) continue;
      columns_.append(c);
      fields << quoteIdentifier(c.field);
    }
    auto q = db.select("SELECT rowid, " + fields.join(", ") +
                       " FROM EXTRUSION ORDER BY PART_NAME, rowid");
    while (q && q->next()) {
      ids_ << q->value(0).toLongLong();
      QVariantList row;
      for (int i = 0; i < columns_.size(); ++i) row << q->value(i + 1);
      rows_ << row;
    }
  } else {
    Write_Error_Log(st_, "MATERIAL.MDB: " + db.lastError().description);
  }
  endResetModel();
}

qint64 MaterialGridModel::rowId(int row) const {
  return row >= 0 && row < ids_.size() ? ids_[row] : -1;
}

int MaterialGridModel::rowOf(qint64 rowId) const {
  return ids_.indexOf(rowId);
}

QString MaterialGridModel::partName(int row) const {
  if (row < 0 || row >= rows_.size() || columns_.isEmpty()) return {};
  return rows_[row][0].toString();  // PART_NAME is always the first column
}

int MaterialGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int MaterialGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant MaterialGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const MaterialGridColumn& c = columns_[index.column()];
  const QVariant v = rows_[index.row()][index.column()];
  if (isYesNo(c)) {
    if (role == Qt::CheckStateRole) return fromDbYesNo(v) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole && !c.onOff.isEmpty())
      return fromDbYesNo(v) ? QStringLiteral("On") : QStringLiteral("Off");
    return {};
  }
  // Lengths are singles: shown without the digits a double adds to them.
  if ((role == Qt::DisplayRole || role == Qt::EditRole) && v.typeId() == QMetaType::Double)
    return SingleText(float(v.toDouble()));
  if (role == Qt::DisplayRole || role == Qt::EditRole) return v;
  if (role == Qt::ToolTipRole && !c.tip.isEmpty()) return c.tip;
  return {};
}

QVariant MaterialGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole) return columns_[section].caption;
  if (role == Qt::ToolTipRole && !columns_[section].tip.isEmpty()) return columns_[section].tip;
  return {};
}

Qt::ItemFlags MaterialGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return isYesNo(columns_[index.column()]) ? base | Qt::ItemIsUserCheckable
                                           : base | Qt::ItemIsEditable;
}

bool MaterialGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= rows_.size()) return false;
  const MaterialGridColumn& c = columns_[index.column()];
  if (isYesNo(c)) {
    if (role != Qt::CheckStateRole) return false;
    return store(index.row(), index.column(),
                 toDbYesNo(value.toInt() == static_cast<int>(Qt::Checked)));
  }
  if (role != Qt::EditRole) return false;
  const QString typed = value.toString().toUpper();
  const auto cleaned = Material_Cell_Value(c.field, typed);
  // Quoted short: a long text pasted into a number cell ran the message box off the screen,
  // its OK button out of reach.
  const QString quoted = "\"" + fieldForMessage(typed) + "\"";
  // A negative kerf or trim would let the optimizer plan more than the stick holds.
  if (cleaned && isOneOf(c.field, {"SAW_kerf", "INFO", "TRIM"}) && cleaned->toDouble() < 0) {
    MsgBox(st_.dialogs(), quoted + " CANNOT BE NEGATIVE.");
    return false;
  }
  if (!cleaned) {
    MsgBox(st_.dialogs(), quoted + " IS NOT A NUMBER.");
    return false;
  }
  // The counts are 16-bit: one beyond that came back wrapped round when the part was loaded.
  if (isOneOf(c.field, {"MAX_MULTIPLES", "GROUP", "QUANTITY", "Stock_Weight"}) &&
      std::fabs(cleaned->toDouble()) > 32767) {
    MsgBox(st_.dialogs(), quoted + " IS TOO LARGE.");
    return false;
  }
  return store(index.row(), index.column(), *cleaned);
}

bool MaterialGridModel::store(int row, int column, const QVariant& value) {
  Database db;
  const auto failed = [&] {
    MsgBox(st_.dialogs(), db.lastError().description, msgbox::Critical,
           QStringLiteral("MATERIAL SELECTION"));
    return false;
  };
  // A part without a name is found by no lookup: the cell keeps the name it had.
  if (columns_[column].field == QLatin1String("PART_NAME") && value.toString().trimmed().isEmpty())
    return false;
  if (!openStationDatabase(db, st_, kMaterialDb)) return failed();
  // A part is renamed only to a name no other row holds.
  if (columns_[column].field == QLatin1String("PART_NAME") &&
      Material_Name_Row(db, value.toString(), ids_[row])) {
    Material_Name_Taken(st_, value.toString());
    return false;
  }
  if (columns_[column].field == QLatin1String("PART_NAME")) {
    // A renamed part takes its drops in the racks along.
    db.close();
    QString error;
    if (!Rename_Material_Part(st_, ids_[row], value.toString(), error)) {
      MsgBox(st_.dialogs(), error, msgbox::Critical, QStringLiteral("MATERIAL SELECTION"));
      return false;
    }
  } else {
    const QString sql =
        "UPDATE EXTRUSION SET " + quoteIdentifier(columns_[column].field) + " = ? WHERE rowid = ?";
    if (!db.exec(sql, {value, ids_[row]})) return failed();
  }
  rows_[row][column] = value;
  const QModelIndex at = index(row, column);
  emit dataChanged(at, at);
  return true;
}
