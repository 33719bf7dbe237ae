#include "cutlists/merge_files.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <map>

#include "cutlists/cutlist_store.h"
#include "cutlists/order_delimited.h"
#include "cutlists/order_fields.h"
#include "cutlists/order_fixed.h"
#include "cutlists/order_format.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/codepage.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

// The material master as the import reads it: GROUP by part (upper case) and the first
// row's GROUP. Read once per merge.
struct MaterialGroups {
  std::map<QString, double> byPart;
  std::optional<double> first;
};

MaterialGroups readMaterialGroups(Station& st) {
  MaterialGroups m;
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("MATERIAL.MDB"))) return m;
  auto q = db.select(QStringLiteral("SELECT PART_NAME, \"GROUP\" FROM EXTRUSION ORDER BY rowid"));
  if (!q) return m;
  while (q->next()) {
    const QVariant g = q->value(1);
    const double group = g.isNull() ? 0 : g.toDouble();
    if (!m.first) m.first = group;
    m.byPart.emplace(q->value(0).toString().trimmed().toUpper(), group);
  }
  return m;
}

// True when a parser reads the import format: the fixed-length and delimited ones are
// built in, the others are registered by their number.
bool formatHasParser(Station& st, int type) {
  if (type == 0 || type == 1) return true;
  const auto it = st.cutlists.orderFormats.find(type);
  return it != st.cutlists.orderFormats.end() && it->second;
}

// The name the import-format screen gives a format.
QString mergeFormatName(int type) {
  static const std::map<int, QString> names{{0, QStringLiteral("FIXED LENGTH FIELDS")},
                                            {1, QStringLiteral("DELIMITED FIELDS")},
                                            {2, QStringLiteral("REMOTE FILES")},
                                            {3, QStringLiteral("COUNTED CSV")},
                                            {4, QStringLiteral("COLUMNS")},
                                            {5, QStringLiteral("GLASS REPORT")},
                                            {7, QStringLiteral("NOTCH FILES")},
                                            {8, QStringLiteral("P RECORDS")},
                                            {9, QStringLiteral("PREFIX CSV")},
                                            {10, QStringLiteral("TAB")}};
  const auto it = names.find(type);
  return QString::number(type) +
         (it == names.end() ? QString() : QStringLiteral(" (") + it->second + u')');
}

// A row that no parser may store: its line is reported like an unreadable field.
QString impossibleRow(const OrderParse& p, int& row) {
  for (size_t i = 0; i < p.rows.size(); ++i) {
    const QString why = impossiblePiece(p.rows[i].QTY, p.rows[i].LENGTH);
    if (!why.isEmpty()) {
      row = int(i) + 1;
      return why;
    }
  }
  return {};
}

}  // namespace

QString mergeListName(Station& st, const QString& fileName, int fileCount,
                      const QString& firstLine) {
  const auto& m = st.shell.machineRecord;
  QString name = fileName.section(u'.', 0, 0);
  if (fileCount > 1 && m.Mfg_Number != 2) name += QStringLiteral("MULT");
  if (m.Mfg_Number == 10) {
    name = m.Machine_TYPE == 2 ? QStringLiteral("NEWORDER") : QStringLiteral("MERGE");
  } else if (m.Mfg_Number == 25) {
    name = QStringLiteral("OPTIMIZE");
  } else if (m.Mfg_Number == 4) {
    name = QLocale::c().toString(st.clock().now().date(), QStringLiteral("MMMdd")) + u'_' +
           st.cutlists.BATCH_FOLDER;
  } else if (m.Mfg_Number == 13) {
    name = firstLine;
  }
  for (const QChar c : QStringLiteral(" *-\\/()[]{}&@:;")) name.remove(c);
  return name;
}

bool Update_Bin_Location(Station& st, const QString& pORDER, const QString& Location) {
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("Corlath.mdb"))) return false;
  const QString order = pORDER.section(u'-', 0, 0);
  const QString window = pORDER.section(u'.', 0, 0).section(u'-', 1, 1);
  return db.exec(
      QStringLiteral("INSERT INTO tblBinLocation (\"Order\", WINDOW, Bin) VALUES (?, ?, ?)"),
      {order, window, Location});
}

qint16 Get_DNL_Batch_Size(Station& st) {
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("Corlath.mdb"))) return 0;
  return qint16(db.scalar(QStringLiteral("SELECT nextid FROM tblAutoNum WHERE SelectID = 17 "
                                         "ORDER BY rowid LIMIT 1"))
                    .toInt());
}

bool CALL_ACCESS_FUNCTION(Station& st, const QString& funcNAME, const QString& databasePath,
                          const QString& argument) {
  if (!st.cutlists.callAccessFunction) return false;
  const QString db =
      databasePath.isEmpty() ? st.files.path(QStringLiteral("Corlath.mdb")) : databasePath;
  return st.cutlists.callAccessFunction(st, funcNAME, db, argument);
}

MergeOutcome MERGE_FILES(Station& st, const MergeSelection& selection) {
  MergeOutcome out;
  auto& params = st.shell.params;
  const auto& m = st.shell.machineRecord;
  const qint16 code = m.Mfg_Number;

  if (!selection.hasCurrent() || (selection.selected.isEmpty() && code != 10)) {
    MsgBox(st.dialogs(), QStringLiteral("Please Select a File."), msgbox::OkOnly,
           QStringLiteral("No File Selected!"));
    return out;
  }
  const bool wnd = params.MERGE_MASK.compare(QStringLiteral("*.wnd"), Qt::CaseInsensitive) == 0;
  QStringList names;
  if (m.WND_LIST_MODE != 0 || wnd) {
    names = selection.listed;
  } else {
    for (int i = 0; i < selection.listed.size(); ++i)
      if (selection.selected.contains(i)) names << selection.listed.at(i);
  }
  const QDir folder(selection.folder);

  if (st.files.exists(QStringLiteral("BELTROVA.TXT"))) {
    if (st.cutlists.mergePatternFile && !selection.selected.isEmpty())
      st.cutlists.mergePatternFile(
          st, folder.filePath(selection.listed.value(selection.selected.last())));
    return out;
  }

  if (code == 3 && m.Fabricate != 0) params.MERGE_TYPE = 3;
  if (code == 8) params.MERGE_TYPE = 8;
  // A format that nothing reads must not make an empty list or cost the order files.
  if (!formatHasParser(st, params.MERGE_TYPE)) {
    MsgBox(st.dialogs(),
           QStringLiteral("THE IMPORT FORMAT ") + mergeFormatName(params.MERGE_TYPE) +
               QStringLiteral(" CANNOT BE READ BY THIS PROGRAM.\nNO LIST WAS MADE AND NO FILE "
                              "WAS DELETED.\nCHOOSE ANOTHER FORMAT ON THE IMPORT FORMAT SCREEN."),
           msgbox::Critical, QStringLiteral("Import Format"));
    return out;
  }

  // The files, read whole before anything is stored.
  QStringList paths;
  if (code == 10) {
    const QString path = st.files.path(QStringLiteral("merge.txt"));
    if (!QFile::exists(path)) {
      MsgBox(st.dialogs(), path + QStringLiteral(" not found."));
      return out;
    }
    paths << path;
  } else {
    for (const QString& n : names) paths << folder.filePath(n);
  }
  OrderFormat format = orderFormatFrom(st);
  const MaterialGroups material = (st.cutlists.materialGroup && st.cutlists.firstMaterialGroup)
                                      ? MaterialGroups{}
                                      : readMaterialGroups(st);
  format.partGroup = [&](const QString& part) -> std::optional<double> {
    if (st.cutlists.materialGroup) return st.cutlists.materialGroup(st, part);
    auto it = material.byPart.find(part.trimmed().toUpper());
    if (it == material.byPart.end()) return std::nullopt;
    return it->second;
  };
  format.firstGroup = [&]() -> std::optional<double> {
    if (st.cutlists.firstMaterialGroup) return st.cutlists.firstMaterialGroup(st);
    return material.first;
  };
  format.dnlBatchSize = [&] { return Get_DNL_Batch_Size(st); };

  std::vector<OrderParse> parsed;
  QString firstLine;
  for (int i = 0; i < paths.size(); ++i) {
    const QString& path = paths.at(i);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      MsgBox(st.dialogs(), QStringLiteral("THE ORDER FILE ") + path +
                               QStringLiteral(" CANNOT BE READ.\n") + file.errorString());
      return out;
    }
    QStringList lines = splitLines(fromCp1252(file.readAll()));
    if (code == 10 && !lines.isEmpty() &&
        lines.first().contains(QStringLiteral("ERROR"), Qt::CaseInsensitive)) {
      QString msg = QStringLiteral("NO BATCH AVAILABLE.");
      VROMSG(st, msg, 255);
      return out;
    }
    if (i == 0 && code == 13 && !lines.isEmpty()) firstLine = lines.takeFirst();

    OrderParse result;
    if (params.MERGE_TYPE == 0) {
      result = MERGE_FIXED(lines, format);
    } else if (params.MERGE_TYPE == 1) {
      result = MERGE_DELIMITED(lines, format);
    } else {
      result = st.cutlists.orderFormats.at(params.MERGE_TYPE)(st, path, lines);
    }
    // The parsers refuse impossible pieces on their lines; this catches any that slip past.
    int row = 0;
    if (result.ok()) {
      const QString why = impossibleRow(result, row);
      if (!why.isEmpty()) result.error = QStringLiteral("ROW ") + QString::number(row) + u' ' + why;
    }
    if (!result.ok()) {
      const QString where =
          result.errorLine > 0
              ? QStringLiteral("LINE ") + QString::number(result.errorLine) + QStringLiteral(": ")
              : QString();
      MsgBox(st.dialogs(), QStringLiteral("THE ORDER FILE ") + path +
                               QStringLiteral(" WAS NOT IMPORTED.\n") + where + result.error +
                               QStringLiteral("\nNO LIST WAS CHANGED."));
      return out;
    }
    parsed.push_back(std::move(result));
  }

  QString name =
      mergeListName(st, QFileInfo(paths.first()).fileName(), int(paths.size()), firstLine);
  const auto plan = planCutlistTable(st, name);
  if (!plan) return out;
  const QString made = plan->name;

  // The list is made and filled in one transaction: after a crash it is whole or absent.
  Database db;
  if (!openCutlistDatabase(st, db)) return out;
  bool filled = db.transaction() && makeCutlistTable(st, db, *plan);
  for (const auto& p : parsed) filled = filled && appendCutlistRows(db, made, p.rows);
  if (!filled || !db.commit()) {
    const QString why = db.lastError().description;
    db.rollback();
    MsgBox(st.dialogs(), QStringLiteral("THE LIST ") + made +
                             QStringLiteral(" COULD NOT BE MADE.\n") + why +
                             QStringLiteral("\nNO LIST WAS CHANGED AND NO FILE WAS DELETED."));
    return out;
  }
  db.close();
  out.listName = made;

  for (const auto& p : parsed) {
    for (const auto& b : p.binLocations) Update_Bin_Location(st, b.order, b.bin);
    if (p.updateBinLocation) CALL_ACCESS_FUNCTION(st, QStringLiteral("UpdateBinLocation"), {}, {});
  }
  if (params.DELETE_AFTER_MERGE != 0)
    for (const QString& path : paths) QFile::remove(path);

  if (code == 10 && st.shell.DEMO == 0) st.cutlists.AUTO_MERGE = false;
  // Nothing sets an operator level, so it is below 3 and GO follows.
  if (code == 25) out.pressGo = true;
  return out;
}
