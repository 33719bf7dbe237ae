#include "optimizer/network_merge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "cutlists/cutlist_store.h"
#include "cutlists/merge_files.h"
#include "cutlists/order_fields.h"
#include "cutlists/order_format.h"
#include "optimizer/material.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/file_stamp.h"
#include "services/logs.h"
#include "services/network_helpers.h"
#include "services/station.h"
#include "services/text.h"

namespace {

// A failure of one line or of the store, as the operator is told it.
struct MergeFault {
  int number = 0;
  QString text;
};

void logFile(Station& st, const QString& what, const QString& path) {
  Write_Merge_Log(st, what + path);
}

// Copies a file into the folder "MergeBak" beside it (made when missing), over an older copy.
// A link in the peer's folder, in place of the file or of MergeBak, is not followed: it could
// send the copy, or take the file, from anywhere this station can reach.
bool backUp(const QString& file) {
  const QFileInfo info(file);
  QDir folder(info.absolutePath());
  if (info.isSymLink() || QFileInfo(folder.filePath(QStringLiteral("MergeBak"))).isSymLink())
    return false;
  if (!folder.exists(QStringLiteral("MergeBak")) && !folder.mkdir(QStringLiteral("MergeBak")))
    return false;
  const QString copy = folder.filePath(QStringLiteral("MergeBak/") + info.fileName());
  QFile::remove(copy);
  return QFile::copy(file, copy);
}

// The first file of the order folder that matches the mask, in the folder's name order,
// passing over the files left earlier in this run. Links are no order files (see backUp).
QString firstFile(const QString& folder, const QString& mask, const QStringList& passed) {
  const QStringList files = QDir(folder).entryList(
      {mask}, QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : files)
    if (!passed.contains(name)) return QDir(folder).filePath(name);
  return {};
}

// A waiting file as it was read, with its stamp from when it was listed.
struct TakenFile {
  QString path;
  FileStamp listed;
  QByteArray bytes;
  QString name() const { return QFileInfo(path).fileName(); }
  // False when the peer has written to it since it was listed, or has only just made it.
  bool whole() const {
    return !bytes.isEmpty() && listed.size == bytes.size() && stampOf(path) == listed;
  }
  bool unchanged() const { return stampOf(path) == listed; }
};

// The lines of an order or update file, read and cleaned as the network files are: the
// remark line "**" sets the suffix of the rows after it, other lines starting with "*" go,
// quotes are resolved, and lines for another machine, without a first field, or of a match
// part are left out. Each line kept comes with the suffix in force and its part name.
struct NetLine {
  QString text;
  QString suffix;
  QString part;
};

// The names of the match-part list: each material's match-part remark, one name or several
// separated by commas. A line's part is a match part only when it is one of them whole: a
// part AB beside a match part XAB is an order line like any other.
QSet<QString> matchPartNames(const QString& matchParts) {
  QSet<QString> names;
  for (const QString& remark : matchParts.split(QChar(250)))
    for (const QString& name : remark.split(u','))
      if (const QString whole = trimBlanks(name); !whole.isEmpty()) names.insert(whole);
  return names;
}

class NetworkLines {
 public:
  NetworkLines(Station& st, const OrderFormat& f, const QString& matchParts, bool withVariant)
      : st_(st), f_(f), matchParts_(matchPartNames(matchParts)), withVariant_(withVariant) {}

  QString field(const QString& line, OrderColumn c) const {
    return orderField(line, f_.field[c], f_.delimiter);
  }

  // False with `fault` set when a line cannot be read.
  bool read(const QStringList& lines, std::vector<NetLine>& out, MergeFault& fault) {
    QString suffix;
    const QString& d = f_.delimiter;
    for (int i = 0; i < lines.size(); ++i) {
      QString text = lines.at(i);
      st_.front().showProgress(int(qMin<qint64>(100, qint64(i + 1) * 100 / (lines.size() + 1))));
      if (text.startsWith(QStringLiteral("**"))) {
        const QString third = orderField(text, 3, QStringLiteral(","));
        if (!third.isEmpty())
          suffix = QStringLiteral("/*") + third + QStringLiteral("/*") +
                   orderField(text, 4, QStringLiteral(",")) + QStringLiteral("/*");
        continue;
      }
      if (text.startsWith(u'*') || trimBlanks(text).isEmpty()) continue;
      if (!text.endsWith(d)) text += d;
      if (text.contains(u'"')) text = Process_Delimiter(text, d);
      text.remove(u'"');

      // The station's own machine number must be a number for the filter.
      const auto wanted = strictNumber(f_.machineNo);
      if (!wanted) {
        fault = {13, QStringLiteral("Type mismatch")};
        return false;
      }
      if (*wanted != 0) {
        const auto machine = strictNumber(field(text, kMachine));
        if (!machine) {
          fault = {13, QStringLiteral("Type mismatch")};
          return false;
        }
        if (*machine != *wanted) continue;
      }
      if (orderField(text, 1, d).isEmpty()) continue;
      QString part = trimBlanks(field(text, kPartName).toUpper());
      if (withVariant_) {
        const QString variant = orderField(text, 10, d);
        if (hasOrderField(text, 10, d) && !variant.isEmpty() && variant != QStringLiteral("0"))
          part += u'_' + variant;
      }
      if (matchParts_.contains(part)) continue;
      out.push_back({text, suffix, part});
    }
    return true;
  }

  // The columns the merge and the update set alike; false with `fault` when a number
  // cannot be read or the material's GROUP divides by nothing.
  bool fill(const NetLine& line, CUTLIST_RECORD& row, QString& bin, MergeFault& fault) {
    const QString& t = line.text;
    if (f_.field[kPartName] != 0) row.NAME = line.part;
    row.FINISH = f_.field[kFinish] == 0 ? QStringLiteral("NONE") : field(t, kFinish).toUpper();
    const auto length = orderLength(field(t, kLength));
    const auto quantity = orderNumber(field(t, kQuantity));
    const auto machine =
        f_.field[kMachine] == 0 ? std::optional<double>(0) : orderNumber(field(t, kMachine));
    if (!length || !quantity || !machine) {
      fault = {13, QStringLiteral("Type mismatch")};
      return false;
    }
    row.LENGTH = roundLength(*length);
    std::optional<qint16> qty;
    const auto group = f_.partGroup ? f_.partGroup(row.NAME) : std::nullopt;
    if (group) {
      if (*group == 0) {
        fault = {11, QStringLiteral("Division by zero")};
        return false;
      }
      const qint32 divided = roundHalfEven(*quantity / *group);
      qty = divided <= 1 ? std::optional<qint16>(1) : wholeNumber(divided);
    } else {
      qty = wholeNumber(*quantity);
    }
    const auto machineNo = wholeNumber(*machine);
    if (!qty || !machineNo) {
      fault = {6, QStringLiteral("Overflow")};
      return false;
    }
    row.QTY = *qty;
    row.MACHINE = *machineNo;
    row.ORDER = f_.field[kOrder] == 0 ? QString() : trimBlanks(field(t, kOrder).left(25));
    if (row.ORDER.isEmpty()) row.ORDER = QStringLiteral(" ");
    if (f_.binSlots == 0) {
      row.BIN_INFO = f_.field[kBin] == 0 ? QString() : trimBlanks(field(t, kBin));
      if (row.BIN_INFO.isEmpty()) row.BIN_INFO = QStringLiteral(" ");
    } else {
      bin = GEt_Next_Bin(bin, f_.binSlots, f_.binRows, f_.buildCode);
      row.BIN_INFO = bin;
    }
    row.QTY_CUT = 0;
    return true;
  }

 private:
  // A number as the setting or field holds it; nothing for text that is not one (an
  // empty text included).
  static std::optional<double> strictNumber(const QString& text) {
    if (trimBlanks(text).isEmpty()) return std::nullopt;
    return orderNumber(text);
  }

  Station& st_;
  const OrderFormat& f_;
  QSet<QString> matchParts_;
  bool withVariant_;
};

// The batch of a merged row: dots removed; "a b/20231/7" becomes "a-b/2023/7"; no blanks.
QString mergeBatch(QString batch) {
  batch.remove(u'.');
  if (batch.contains(u'/')) {
    const QStringList parts = batch.split(u'/');
    QString first = parts.value(0).trimmed();
    first.replace(u' ', u'-');
    batch = first + u'/' + parts.value(1).trimmed().left(4) + u'/' + parts.value(2).trimmed();
  }
  batch.remove(u' ');
  return batch;
}

// The batch of a row an update adds: the field's second "."-part (the whole field with a "."
// when it has none).
QString updateBatch(const QString& field) {
  if (!field.contains(u'.')) return field + u'.';
  return field.section(u'.', 1, 1);
}

void tellMergeFault(Station& st, const MergeFault& fault) {
  MsgBox(st.dialogs(),
         QStringLiteral("DISK OR FILE ERROR!!\n") + QString::number(fault.number) +
             QStringLiteral("--") + fault.text,
         msgbox::OkOnly, QStringLiteral("QUENTHOLME MERGE"));
}

void tellUpdateFault(Station& st, const MergeFault& fault) {
  MsgBox(st.dialogs(), QStringLiteral("Merge Data Error!!\n") + QString::number(fault.number) +
                           QStringLiteral("--") + fault.text);
}

bool readBytes(TakenFile& file) {
  QFile f(file.path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  file.bytes = f.readAll();
  return f.error() == QFileDevice::NoError;
}

QStringList fileLines(const QByteArray& bytes) {
  // Read as the import reads an order file.
  QStringList lines = orderFileLines(bytes);
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The fault of a file the share will not let go (the number and text the operator knows).
const MergeFault kAccessFault{75, QStringLiteral("Path/File access error")};

// True when the order folder lets a file be removed. A file that stayed after it was taken
// would be taken again at the next run, its rows starting over.
bool removable(const TakenFile& file) {
  return QFileInfo(QFileInfo(file.path).absolutePath()).isWritable();
}

// Removes a file that has been taken in. False when it stays: the run must stop, or it would
// take the same file again.
bool removeTaken(Station& st, const QString& path) {
  if (QFile::remove(path)) return true;
  Write_Error_Log(st, QStringLiteral("ORDER FILE NOT REMOVED: ") + path);
  return false;
}

// What the merge and the update of the order files start from alike: the parts matched
// elsewhere, the order folder and the import format with the station's machine number.
struct OrderFiles {
  QString matchParts;
  QString folder;
  OrderFormat format;
};

// Nothing when the order folder is not there.
std::optional<OrderFiles> orderFiles(Station& st) {
  OrderFiles o;
  o.matchParts = GET_Match_Parts(st);
  o.folder = Order_Folder(st);
  if (o.folder.isEmpty()) return std::nullopt;
  o.format = importFormat(st, st.shell.params);
  o.format.machineNo = st.shell.params.MERGE_MACHINE_NO;  // as set: an empty one is no number
  return o;
}

// The next file of the mask waiting in the order folder, written to the merge log after
// `what`; empty when none waits.
TakenFile nextOrderFile(Station& st, const OrderFiles& o, const QString& mask, const QString& what,
                        const QStringList& passed) {
  TakenFile file;
  file.path = firstFile(o.folder, mask, passed);
  if (file.path.isEmpty()) return file;
  file.listed = stampOf(file.path);
  logFile(st, what, file.path);
  return file;
}

}  // namespace

QString Order_Folder(Station& st) {
  const QString path = st.shell.params.NETWORK_PATH;
  if (st.shell.NETWORK_DOWN != 0 || st.shell.params.ordersOnLocalDrive()) {
    // A blank path, "NONE" or a relative one names no folder: it must not stand for the root
    // of the file system or for whatever folder the program was started in.
    if (trimBlanks(path).isEmpty() || trimBlanks(path).toUpper() == QStringLiteral("NONE"))
      return {};
    QString folder = path;
    if (!folder.endsWith(u'\\')) folder += u'\\';
    const auto mapped = st.settings.mapDrivePath(folder);
    return mapped && QDir::isAbsolutePath(*mapped) && QFileInfo(*mapped).isDir() ? *mapped
                                                                                 : QString();
  }
  return ServerStationFolder(st.settings, st.shell.STATION_NAME).value_or(QString());
}

QString Order_File_List_Name(const QString& fileName) {
  QString name = fileName.section(u'.', 0, 0);
  name.remove(u' ');
  name.replace(u'-', u'_');
  return name;
}

void MERGE_ORDER_FILES(Station& st) {
  QDir(st.files.root()).mkpath(QStringLiteral("MergeBak"));
  const auto orders = orderFiles(st);
  if (!orders) return;
  const OrderFormat& f = orders->format;
  QStringList passed;  // files left for a later run
  for (;;) {
    TakenFile file =
        nextOrderFile(st, *orders, QStringLiteral("*.dat"), QStringLiteral("MERGING "), passed);
    if (file.path.isEmpty()) return;
    st.front().showPanelText(QStringLiteral("Copying Merge"));
    Delay(st.clock(), 0.1);
    if (!backUp(file.path)) {
      if (!QFileInfo::exists(file.path)) {  // taken away by the peer meanwhile
        passed << file.name();
        continue;
      }
      tellMergeFault(st, kAccessFault);
      return;
    }
    st.front().showPanelText(QStringLiteral("Merging Cutlist."));
    Delay(st.clock(), 0.1);

    if (!readBytes(file)) return;
    if (!file.whole()) {
      passed << file.name();
      continue;
    }
    const QStringList lines = fileLines(file.bytes);
    NetworkLines reader(st, f, orders->matchParts, true);
    std::vector<NetLine> kept;
    MergeFault fault;
    std::vector<CUTLIST_RECORD> rows;
    QString bin = QStringLiteral("0");
    bool ok = reader.read(lines, kept, fault);
    for (size_t i = 0; ok && i < kept.size(); ++i) {
      CUTLIST_RECORD row;
      ok = reader.fill(kept[i], row, bin, fault);
      if (!ok) break;
      row.BATCH = f.field[kBatch] == 0 ? QStringLiteral("0")
                                       : mergeBatch(reader.field(kept[i].text, kBatch));
      if (f.field[kRemarks] == 0) {
        row.REMARKS = QStringLiteral(" ") + kept[i].suffix;
      } else {
        row.REMARKS = QStringLiteral("99|") + row.BATCH + u'|' +
                      reader.field(kept[i].text, kRemarks) + kept[i].suffix + u'|';
        const QString& t = kept[i].text;
        if (hasOrderField(t, 11, f.delimiter) && !orderField(t, 11, f.delimiter).isEmpty())
          for (int n = 11; n <= 13; ++n) row.REMARKS += orderField(t, n, f.delimiter) + u'|';
      }
      rows.push_back(row);
    }
    if (!ok) {
      tellMergeFault(st, fault);
      return;
    }
    if (!removable(file)) {
      tellMergeFault(st, kAccessFault);
      return;
    }

    // The list is replaced and filled in one step. A file named like a table the system keeps
    // beside the lists (a rail's plan, the re-cut list) gives a list of its own, as at the
    // import.
    QString list = Order_File_List_Name(file.name());
    const auto plan = planCutlistTable(st, list);
    Database db;
    if (!plan || !openCutlistDatabase(st, db)) return;
    list = plan->name;
    if (!db.transaction()) return;
    const bool made = makeCutlistTable(st, db, *plan);
    if (!made) {
      db.rollback();
      return;
    }
    if (!appendCutlistRows(db, list, rows)) {
      const DbError e = db.lastError();
      db.rollback();
      tellMergeFault(st, {e.number, e.description});
      return;
    }
    if (!file.unchanged()) {
      db.rollback();
      passed << file.name();
      continue;
    }
    if (!db.commit()) {
      const DbError e = db.lastError();
      db.rollback();
      tellMergeFault(st, {e.number, e.description});
      return;
    }
    db.close();
    const QString localCopy = st.files.path(QStringLiteral("MergeBak/") + file.name());
    QFile::remove(localCopy);
    QFile::copy(file.path, localCopy);
    // Written to since the rows were stored: the whole file replaces the list next time.
    if (!file.unchanged()) {
      passed << file.name();
      continue;
    }
    if (!removeTaken(st, file.path)) {
      tellMergeFault(st, kAccessFault);
      return;
    }
  }
}

void UPDATE_ORDER_FILES(Station& st) {
  if (st.shell.params.ordersOnLocalDrive()) return;
  const auto orders = orderFiles(st);
  if (!orders) return;
  const OrderFormat& f = orders->format;
  QStringList passed;  // files left for a later run
  for (;;) {
    TakenFile file =
        nextOrderFile(st, *orders, QStringLiteral("*.upd"), QStringLiteral("UPDATING "), passed);
    if (file.path.isEmpty()) return;
    if (!backUp(file.path)) {
      if (!QFileInfo::exists(file.path)) {  // taken away by the peer meanwhile
        passed << file.name();
        continue;
      }
      tellUpdateFault(st, kAccessFault);
      return;
    }
    if (!readBytes(file)) return;
    if (!file.whole()) {
      passed << file.name();
      continue;
    }
    const QStringList lines = fileLines(file.bytes);
    // Named as the merge names the list of the order file of the same name.
    QString list = Order_File_List_Name(file.name());
    if (const auto plan = planCutlistTable(st, list)) list = plan->name;

    Database db;
    if (!openCutlistDatabase(st, db)) return;
    if (!db.tables().contains(list, Qt::CaseInsensitive)) {
      tellUpdateFault(
          st, {3078, QStringLiteral("The table '") + list + QStringLiteral("' does not exist.")});
      return;
    }
    // Applied again at every run while it stays, an update would start its rows over each time.
    if (!removable(file)) {
      tellUpdateFault(st, kAccessFault);
      return;
    }
    NetworkLines reader(st, f, orders->matchParts, false);
    std::vector<NetLine> kept;
    MergeFault fault;
    QString bin = QStringLiteral("0");
    bool ok = reader.read(lines, kept, fault) && db.transaction();
    const QString t = quoteIdentifier(list);
    for (size_t i = 0; ok && i < kept.size(); ++i) {
      const QString& text = kept[i].text;
      CUTLIST_RECORD row;
      if (!reader.fill(kept[i], row, bin, fault)) {
        ok = false;
        break;
      }
      if (f.field[kRemarks] == 0) {
        row.REMARKS = QStringLiteral(" ") + kept[i].suffix;
      } else {
        row.REMARKS = reader.field(text, kRemarks) + kept[i].suffix;
        if (row.REMARKS.isEmpty())
          row.REMARKS = QStringLiteral("99|") + reader.field(text, kBatch) + u'|';
      }
      // The row of the line: the same part, order, bin, finish and length. An order or bin
      // that is empty (or has no field) was stored as a single blank, so both sides are
      // compared without their blanks: the line must find the row the merge made of it, not
      // add a second one beside it.
      const QString order = trimBlanks(row.ORDER);
      const QString findBin = trimBlanks(f.binSlots == 0 ? row.BIN_INFO : reader.field(text, kBin));
      const QVariant found =
          db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE NAME = ? AND "
                                   "TRIM(\"ORDER\", ' ') = ? AND TRIM(BIN_INFO, ' ') = ? AND "
                                   "FINISH = ? AND ABS(LENGTH - ?) < 0.0005 "
                                   "ORDER BY rowid LIMIT 1")
                        .arg(t),
                    {kept[i].part, order, findBin, row.FINISH, double(row.LENGTH)});
      if (!found.isNull()) {
        ok =
            db.exec(QStringLiteral("UPDATE %1 SET %2FINISH = ?, LENGTH = ?, QTY = ?, "
                                   "\"ORDER\" = ?, MACHINE = ?, BIN_INFO = ?, QTY_CUT = 0, "
                                   "REMARKS = ? WHERE rowid = ?")
                        .arg(t, f.field[kPartName] != 0 ? QStringLiteral("NAME = ?, ") : QString()),
                    (f.field[kPartName] != 0 ? QVariantList{row.NAME} : QVariantList{}) +
                        QVariantList{row.FINISH, row.LENGTH, row.QTY, row.ORDER, row.MACHINE,
                                     row.BIN_INFO, row.REMARKS, found});
      } else {
        row.BATCH =
            f.field[kBatch] == 0 ? QStringLiteral("0") : updateBatch(reader.field(text, kBatch));
        ok = appendCutlistRows(db, list, {row});
      }
      if (!ok) fault = {db.lastError().number, db.lastError().description};
    }
    if (ok && !file.unchanged()) {
      db.rollback();
      passed << file.name();
      continue;
    }
    if (!ok || !db.commit()) {
      if (ok) fault = {db.lastError().number, db.lastError().description};
      db.rollback();
      tellUpdateFault(st, fault);
      return;
    }
    db.close();
    if (!removeTaken(st, file.path)) {
      tellUpdateFault(st, kAccessFault);
      return;
    }
  }
}

void Prepare_Schedules(Station& st) {
  st.front().showPanelText(QStringLiteral("REMOVING OLD CUTLISTS!"));
  Delay(st.clock(), 0.05);
  REMOVE_OLD_DATABASE_TABLES(st, QStringLiteral("cutlist.mdb"), 28);
  if (st.shell.NETWORK_DOWN == 0 && IsPlainNetworkName(st.shell.STATION_NAME))
    REMOVE_OLD_DATABASE_TABLES(
        st,
        QStringLiteral("G:\\") + st.shell.STATION_NAME + QStringLiteral("\\database\\cutlist.mdb"),
        28);
  st.front().showPanelText(QStringLiteral("MERGING CUTLIST!"));
  Delay(st.clock(), 0.05);
  MERGE_ORDER_FILES(st);
  st.front().showPanelText(QStringLiteral("UPDATING CUTLIST!"));
  Delay(st.clock(), 0.05);
  UPDATE_ORDER_FILES(st);
}
