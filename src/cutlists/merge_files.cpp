#include "cutlists/merge_files.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <map>
#include <memory>

#include "cutlists/cutlist_store.h"
#include "cutlists/order_delimited.h"
#include "cutlists/order_fields.h"
#include "cutlists/order_fixed.h"
#include "cutlists/order_format.h"
#include "cutlists/order_notch.h"
#include "cutlists/order_remote.h"
#include "cutlists/order_sites.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/file_stamp.h"
#include "services/lengths.h"
#include "services/screen_names.h"
#include "services/station.h"
#include "services/vromsg.h"
#include "shell/parameter_files.h"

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

// The import formats this program reads (6 is not used).
bool formatHasParser(int type) {
  return type >= 0 && type <= 10 && type != 6;
}

// The ".PAR" companion of a build-4 order file: its path less the last four characters,
// then ".PAR" (any letter case). Nothing when it is missing.
std::optional<QByteArray> companionOf(const QString& path) {
  const QFileInfo wanted(path.left(path.size() - 4) + QStringLiteral(".PAR"));
  // Compared by name, not as a pattern: "[", "*" and "?" in an order's name are no wildcards.
  QString found;
  for (const QString& name : wanted.dir().entryList(QDir::Files))
    if (name.compare(wanted.fileName(), Qt::CaseInsensitive) == 0) {
      found = name;
      break;
    }
  if (found.isEmpty()) return std::nullopt;
  QFile f(wanted.dir().filePath(found));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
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

// What an order file was when it was read. The size is that of the bytes read, so a file that
// grew while it was read differs from it at once.
FileStamp readStamp(const QString& path, const QByteArray& bytes) {
  FileStamp stamp = stampOf(path);
  if (stamp.size >= 0) stamp.size = bytes.size();
  return stamp;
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

QStringList fileMaskPatterns(const QString& mask) {
  QStringList patterns;
  for (const QString& part : mask.split(u';', Qt::SkipEmptyParts)) {
    const QString pattern = part.trimmed();
    if (!pattern.isEmpty())
      patterns << (pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
  }
  return patterns;
}

QStringList orderFileLines(const QByteArray& bytes) {
  QString text;
  // A spreadsheet saves "Unicode text" as UTF-16 behind its byte-order mark: read in the code
  // page, every character came with a NUL.
  const bool littleEndian = bytes.startsWith("\xFF\xFE");
  if (littleEndian || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    text = utf16(bytes.mid(2));
  } else {
    text = fromCp1252OrUtf8(bytes);
  }
  // A text file ends at the end-of-file mark.
  const qsizetype end = text.indexOf(QChar(0x1a));
  if (end >= 0) text.truncate(end);
  return splitLines(text);
}

OrderParse parseOrderFile(int type, const QByteArray& bytes, const QStringList& lines,
                          const QString& path, const OrderFormat& f, NotchRun& notches) {
  switch (type) {
    case 0:
      return MERGE_FIXED(lines, f);
    case 1:
      return MERGE_DELIMITED(lines, f);
    case 2:
      return MERGE_REMOTE(bytes, path, f,
                          f.buildCode == Build::Site4 ? companionOf(path) : std::nullopt);
    case 3:
      return MERGE_COUNTED_CSV(lines, f);
    case 4:
      return MERGE_COLUMNS(lines, f);
    case 5:
      return MERGE_GLASS_REPORT(lines, f);
    case 7:
      return f.mask.compare(QStringLiteral("*.gkv"), Qt::CaseInsensitive) == 0
                 ? MERGE_GKV(bytes, f, notches)
                 : MERGE_NOTCH_CSV(lines, f, notches);
    case 8:
      return MERGE_P_RECORDS(lines, f);
    case 9:
      return MERGE_PREFIX_CSV(lines, f);
    case 10:
      return MERGE_TAB(lines, f);
    default:
      return {};
  }
}

OrderFormat importFormat(Station& st, const Parameters& p) {
  OrderFormat format = orderFormatFrom(st, p);
  // The material master is read once for the import.
  auto material = std::make_shared<const MaterialGroups>(readMaterialGroups(st));
  format.partGroup = [material](const QString& part) -> std::optional<double> {
    auto it = material->byPart.find(part.trimmed().toUpper());
    if (it == material->byPart.end()) return std::nullopt;
    return it->second;
  };
  format.firstGroup = [material]() -> std::optional<double> { return material->first; };
  format.dnlBatchSize = [&st] { return Get_DNL_Batch_Size(st); };
  return format;
}

QString mergeListName(Station& st, const QString& fileName, int fileCount, const QString& firstLine,
                      const std::optional<QString>& remoteName) {
  const auto& m = st.shell.machineRecord;
  QString name = fileName.section(u'.', 0, 0);
  if (fileCount > 1 && m.Mfg_Number != Build::Site2) name += QStringLiteral("MULT");
  if (remoteName) name = *remoteName;
  if (m.Mfg_Number == Build::Site10) {
    name = m.Machine_TYPE == 2 ? QStringLiteral("NEWORDER") : QStringLiteral("MERGE");
  } else if (m.Mfg_Number == Build::Site25) {
    name = QStringLiteral("OPTIMIZE");
  } else if (m.Mfg_Number == Build::Site4) {
    name = QLocale::c().toString(st.clock().now().date(), QStringLiteral("MMMdd")) + u'_' +
           st.cutlists.BATCH_FOLDER;
  } else if (m.Mfg_Number == Build::Site13) {
    name = firstLine;
  }
  for (const QChar c : QStringLiteral(" *-\\/()[]{}&@:;")) name.remove(c);
  return name;
}

MergeOutcome MERGE_FILES(Station& st, const MergeSelection& selection) {
  MergeOutcome out;
  auto& params = st.shell.params;
  const auto& m = st.shell.machineRecord;
  const qint16 code = m.Mfg_Number;

  if (!selection.hasCurrent() || (selection.selected.isEmpty() && code != Build::Site10)) {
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
    // The pattern screen takes the file in (MERGE_PATTERN_FILE) and shows its patterns.
    if (!selection.selected.isEmpty()) {
      st.cutlists.PATTERN_FILE = folder.filePath(selection.listed.value(selection.selected.last()));
      Open_Screen(st, screen::kPattern);
    }
    return out;
  }

  if (code == Build::Site3 && m.Fabricate != 0) params.MERGE_TYPE = 3;
  if (code == Build::Site8) params.MERGE_TYPE = 8;
  // A format that nothing reads must not make an empty list or cost the order files.
  if (!formatHasParser(params.MERGE_TYPE)) {
    MsgBox(st.dialogs(),
           QStringLiteral("THE IMPORT FORMAT ") + mergeFormatName(params.MERGE_TYPE) +
               QStringLiteral(" CANNOT BE READ BY THIS PROGRAM.\nNO LIST WAS MADE AND NO FILE "
                              "WAS DELETED.\nCHOOSE ANOTHER FORMAT ON THE IMPORT FORMAT SCREEN."),
           msgbox::Critical, QStringLiteral("Import Format"));
    return out;
  }

  // The files, read whole before anything is stored.
  QStringList paths;
  if (code == Build::Site10) {
    const QString path = st.files.path(QStringLiteral("merge.txt"));
    if (!QFile::exists(path)) {
      MsgBox(st.dialogs(), path + QStringLiteral(" not found."));
      return out;
    }
    paths << path;
  } else {
    for (const QString& n : names) paths << folder.filePath(n);
  }
  OrderFormat format = importFormat(st, params);
  // Notch files: the bins run on over all files, and the cut back is the import screen's.
  NotchRun notches;
  // Typed in inches, as a decimal or a fraction (7/8).
  notches.cutback = selection.cutback ? float(Typed_Length(*selection.cutback)) : params.CUTBACK;
  format.cutback = notches.cutback;

  std::vector<OrderParse> parsed;
  std::vector<FileStamp> read;  // what each file was when it was read
  QString firstLine;
  QByteArray firstBytes;
  for (int i = 0; i < paths.size(); ++i) {
    const QString& path = paths.at(i);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      MsgBox(st.dialogs(), QStringLiteral("THE ORDER FILE ") + path +
                               QStringLiteral(" CANNOT BE READ.\n") + file.errorString());
      return out;
    }
    if (file.size() > kMaxOrderFileBytes) {
      MsgBox(st.dialogs(), QStringLiteral("THE ORDER FILE ") + path +
                               QStringLiteral(" WAS NOT IMPORTED.\nIT HOLDS %1 MB, MORE THAN AN "
                                              "ORDER FILE CAN (%2 MB).\nNO LIST WAS CHANGED AND "
                                              "NO FILE WAS DELETED.")
                                   .arg(file.size() >> 20)
                                   .arg(kMaxOrderFileBytes >> 20));
      return out;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      MsgBox(st.dialogs(), QStringLiteral("THE ORDER FILE ") + path +
                               QStringLiteral(" CANNOT BE READ.\n") + file.errorString());
      return out;
    }
    read.push_back(readStamp(path, bytes));
    if (i == 0) firstBytes = bytes;
    QStringList lines = orderFileLines(bytes);
    if (code == Build::Site10 && !lines.isEmpty() &&
        lines.first().contains(QStringLiteral("ERROR"), Qt::CaseInsensitive)) {
      QString msg = QStringLiteral("NO BATCH AVAILABLE.");
      VROMSG(st, msg, 255);
      return out;
    }
    if (i == 0 && code == Build::Site13 && !lines.isEmpty()) firstLine = lines.takeFirst();

    OrderParse result = parseOrderFile(params.MERGE_TYPE, bytes, lines, path, format, notches);
    // The parsers refuse impossible pieces on their lines; this catches any that slip past.
    int row = 0;
    if (result.ok()) {
      const QString why = impossibleRow(result, row);
      if (!why.isEmpty()) result.error = QStringLiteral("ROW ") + QString::number(row) + u' ' + why;
    }
    if (!result.ok()) {
      const QString where =
          result.errorLine > 0
              ? result.errorUnit + u' ' + QString::number(result.errorLine) + QStringLiteral(": ")
              : QString();
      MsgBox(st.dialogs(), QStringLiteral("THE ORDER FILE ") + path +
                               QStringLiteral(" WAS NOT IMPORTED.\n") + where + result.error +
                               QStringLiteral("\nNO LIST WAS CHANGED."));
      return out;
    }
    parsed.push_back(std::move(result));
  }

  // Remote files for another machine are left where they are; when no file was for this
  // one, there is nothing to make a list of.
  if (std::all_of(parsed.begin(), parsed.end(),
                  [](const OrderParse& p) { return p.otherMachine; })) {
    MsgBox(st.dialogs(), QStringLiteral("NO ORDER FILE CHOSEN IS FOR MACHINE ") +
                             params.MERGE_MACHINE_NO + QStringLiteral(".\nNO LIST WAS MADE."));
    return out;
  }
  // A file cut short (an export stopped by a power loss, a disk that was full) gives no row;
  // it must not become an empty list that replaces one of the same name, nor be deleted.
  // A count of pieces no plan can be made of in reasonable time is taken for a damaged file.
  qint64 rowCount = 0;
  qint64 pieces = 0;
  for (const auto& p : parsed) {
    rowCount += qint64(p.rows.size());
    for (const auto& row : p.rows) pieces += std::max<qint64>(row.QTY, 0);
  }
  if (rowCount == 0) {
    MsgBox(st.dialogs(), QStringLiteral("THE CHOSEN ORDER FILES GIVE NO ROW FOR THIS MACHINE.\n") +
                             QStringLiteral("NO LIST WAS MADE AND NO FILE WAS DELETED."));
    return out;
  }
  if (pieces > kMaxOrderPieces) {
    MsgBox(st.dialogs(),
           QStringLiteral("THE CHOSEN ORDER FILES GIVE %1 PIECES, MORE THAN THE %2 ONE LIST CAN "
                          "TAKE.\nNO LIST WAS CHANGED AND NO FILE WAS DELETED.")
               .arg(pieces)
               .arg(kMaxOrderPieces));
    return out;
  }
  // The order database hears of the bins after the list is stored; it must be there first.
  const bool tellOrderDatabase = std::any_of(
      parsed.begin(), parsed.end(), [](const OrderParse& p) { return p.updateBinLocation; });
  if (tellOrderDatabase && !orderDatabaseAvailable(st, QStringLiteral("UpdateBinLocation")))
    return out;

  const QString firstName = QFileInfo(paths.first()).fileName();
  std::optional<QString> remoteName;
  if (code == Build::Site4 || wnd ||
      firstName.contains(QStringLiteral("REMOT"), Qt::CaseInsensitive))
    remoteName = remoteListName(firstBytes, format);
  QString name = mergeListName(st, firstName, int(paths.size()), firstLine, remoteName);
  const auto plan = planCutlistTable(st, name);
  if (!plan) return out;
  const QString made = plan->name;

  // A file that its writer is still adding to (an order system still exporting it, a copy to
  // the share not yet done) was read only in part: none of it goes into a list, which would
  // lack the rest or cut a piece from a line read half way.
  for (int i = 0; i < paths.size(); ++i) {
    const FileStamp now = stampOf(paths.at(i));
    if (now.size >= 0 && now != read[size_t(i)]) {
      MsgBox(st.dialogs(), QStringLiteral("THE ORDER FILE ") + paths.at(i) +
                               QStringLiteral(" IS STILL BEING WRITTEN: IT CHANGED WHILE IT WAS "
                                              "READ.\nNO LIST WAS CHANGED AND NO FILE WAS "
                                              "DELETED.\nIMPORT IT AGAIN WHEN IT IS COMPLETE."));
      return out;
    }
  }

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
    Update_Bin_Locations(st, p.binLocations);
    if (p.updateBinLocation) CALL_ACCESS_FUNCTION(st, QStringLiteral("UpdateBinLocation"), {}, {});
  }
  for (size_t i = 0; i < parsed.size(); ++i) {
    const OrderParse& p = parsed[i];
    if (params.DELETE_AFTER_MERGE != 0 && !p.otherMachine) {
      // Its writer has added to it since it was read: what was added would go with it.
      if (stampOf(paths.at(int(i))) != read[i]) {
        MsgBox(st.dialogs(), QStringLiteral("THE ORDER FILE ") + paths.at(int(i)) +
                                 QStringLiteral(" WAS WRITTEN TO WHILE IT WAS IMPORTED.\n"
                                                "IT WAS NOT DELETED; WHAT WAS ADDED IS NOT IN THE "
                                                "LIST ") +
                                 made + u'.');
      } else if (!QFile::remove(paths.at(int(i)))) {
        // One that stays (a share the station may only read, a file its writer still holds)
        // is offered again, and its rows would be imported a second time.
        MsgBox(st.dialogs(),
               QStringLiteral("THE ORDER FILE ") + paths.at(int(i)) +
                   QStringLiteral(" COULD NOT BE DELETED.\nITS ROWS ARE IN THE LIST ") + made +
                   QStringLiteral("; DO NOT IMPORT IT AGAIN."));
      }
    }
    // A remote file sets the stock length of the first rail.
    if (p.stockLength) params.MAT_STOCK_SIZE[0] = *p.stockLength;
  }
  if (params.MERGE_TYPE == 7) {
    params.CUTBACK = notches.cutback;
    Update_defaults(st);
  }
  for (size_t i = 0; i < parsed.size(); ++i)
    for (const QString& notice : parsed[i].notices)
      MsgBox(st.dialogs(), notice + QStringLiteral("\n(") + paths.at(int(i)) + u')');

  if (code == Build::Site10 && st.shell.DEMO == 0) st.cutlists.AUTO_MERGE = false;
  // Nothing sets an operator level, so it is below 3 and GO follows.
  if (code == Build::Site25) out.pressGo = true;
  return out;
}
