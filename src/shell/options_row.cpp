#include "shell/options_row.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

const QString kDatabase = QStringLiteral("OPTIONS.MDB");
const QString kTable = QStringLiteral("OPTIONS");

QList<ColumnDef> optionsColumns() {
  return {
      {"DROPS_FIRST", ColumnType::YesNo, 0, {}},      {"HIDDEN_MENU", ColumnType::YesNo, 0, {}},
      {"MFG_NAME", ColumnType::Text, 50, {}},         {"DEMO", ColumnType::YesNo, 0, {}},
      {"ENABLE_REPORTING", ColumnType::YesNo, 0, {}}, {"OPTIMIZE", ColumnType::YesNo, 0, {}},
      {"NETWORK_PATH", ColumnType::Text, 50, {}},     {"Print_Labels", ColumnType::YesNo, 0, {}},
      {"TRIM_FLAG", ColumnType::YesNo, 0, {}},        {"DROP_TRACKING", ColumnType::YesNo, 0, {}}};
}

void reportStep(Station& st, const DbError& e) {
  MsgBox(st.dialogs(), QString::number(e.number) + '\n' + e.description);
}

// Defines table OPTIONS and adds its one row from the values held.
void fillOptionsTable(Station& st, Database& db, bool report) {
  if (!db.createTable(kTable, optionsColumns())) {
    if (report) reportStep(st, db.lastError());
    return;
  }
  const Parameters& p = st.shell.params;
  if (!db.exec(QStringLiteral("INSERT INTO OPTIONS (DROPS_FIRST, HIDDEN_MENU, MFG_NAME, DEMO, "
                              "ENABLE_REPORTING) VALUES (-1, -1, ?, ?, 0)"),
               {p.MFG_NAME[0], toDbYesNo(st.shell.DEMO != 0)})) {
    if (report) reportStep(st, db.lastError());
    return;
  }
  // From OPTIMIZE on, each column's failure is passed over.
  const QList<std::pair<QString, QVariant>> rest = {
      {"OPTIMIZE", toDbYesNo(p.OPTIMIZE != 0)},
      {"NETWORK_PATH", p.NETWORK_PATH},
      {"Print_Labels", toDbYesNo(p.PRINT_LABELS != 0)},
      {"TRIM_FLAG", toDbYesNo(p.TRIM_FLAG != 0)},
      {"DROP_TRACKING", toDbYesNo(p.DROP_TRACKING != 0)}};
  for (const auto& [column, value] : rest) {
    db.exec(QStringLiteral("UPDATE OPTIONS SET %1 = ?").arg(quoteIdentifier(column)), {value});
  }
}

// The table and its row go in one transaction: a start cut short (power lost, program killed)
// leaves no row whose later columns are still empty, which the next start would take for the
// operator's options (optimizing, labels and drop tracking off). A step that fails is still
// passed over and what went before it kept.
void createOptionsTable(Station& st, Database& db, bool report) {
  const bool together = db.transaction();
  fillOptionsTable(st, db, report);
  if (together && !db.commit()) {
    // A disk that fills up refuses the table and its row only here.
    if (report) reportStep(st, db.lastError());
    db.rollback();
  }
}

QVariant firstRowId(Database& db) {
  return db.scalar(QStringLiteral("SELECT rowid FROM OPTIONS ORDER BY rowid LIMIT 1"));
}

// Reads the row into the values held; false when the first part (the database, the
// row and its first four columns) fails.
bool takeRow(Station& st) {
  if (!Check_Options_DB(st)) return false;
  Database db;
  if (!openStationDatabase(db, st, kDatabase)) return false;
  auto q = db.select(QStringLiteral("SELECT * FROM OPTIONS ORDER BY rowid LIMIT 1"));
  if (!q || !q->next()) return false;
  const QSqlRecord rec = q->record();
  const auto column = [&](const QString& name) -> std::optional<QVariant> {
    for (int i = 0; i < rec.count(); ++i) {
      if (rec.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return q->value(i);
    }
    return std::nullopt;
  };
  const auto drops = column(QStringLiteral("DROPS_FIRST"));
  const auto hidden = column(QStringLiteral("HIDDEN_MENU"));
  const auto name = column(QStringLiteral("MFG_NAME"));
  const auto demo = column(QStringLiteral("DEMO"));
  if (!drops || !hidden || !name || !demo) return false;
  const auto flag = [](const QVariant& v) -> qint16 { return fromDbYesNo(v) ? -1 : 0; };
  Parameters& p = st.shell.params;
  st.shell.options.DROPS_FIRST = flag(*drops);
  st.shell.options.HIDDEN_MENU = flag(*hidden);
  p.MFG_NAME[0] = NULL_CHECK(*name);
  st.shell.DEMO = flag(*demo);
  // The later columns each keep the value held when they cannot be read.
  if (auto v = column(QStringLiteral("OPTIMIZE"))) p.OPTIMIZE = flag(*v);
  if (auto v = column(QStringLiteral("NETWORK_PATH")); v && !v->isNull())
    p.NETWORK_PATH = v->toString();
  if (auto v = column(QStringLiteral("Print_Labels"))) p.PRINT_LABELS = flag(*v);
  if (auto v = column(QStringLiteral("TRIM_FLAG"))) p.TRIM_FLAG = flag(*v);
  if (auto v = column(QStringLiteral("DROP_TRACKING"))) p.DROP_TRACKING = flag(*v);
  return true;
}

// A name beside `path` for its damaged file that no earlier damaged file holds:
// OPTIONS.mdb.bad, then OPTIONS.mdb.bad-2 ... A file kept from an earlier repair may be the
// only one that still holds the operators' options and passwords.
QString unusedBadName(const QString& path) {
  QString kept = path + QStringLiteral(".bad");
  for (int n = 2; QFileInfo::exists(kept); ++n)
    kept = path + QStringLiteral(".bad-") + QString::number(n);
  return kept;
}

// Makes the row usable again after a failed read. A database that does not open, or
// opens but cannot be read whole, is replaced by OPTIONS.mak (or, without it, made anew),
// the damaged file kept beside it; a sound database gets table OPTIONS made anew. A file
// that another program holds locked, or that may not be read, is not damaged: it is named
// with the reason and left in its place, and the start goes on with the parameter files.
void repairRow(Station& st) {
  const QString path = st.files.path(kDatabase);
  Database db;
  if (QFileInfo(path).isFile() && !(openStationDatabase(db, st, kDatabase) && db.quickCheck())) {
    const DbError error = db.lastError();
    db.close();
    if (error.number == dberr::OpenedExclusively || error.number == dberr::ReadRefused) {
      reportUnreadableDatabase(st, path, error);
      return;
    }
    const QString kept = unusedBadName(path);
    if (!QFile::rename(path, kept)) {
      reportUnreadableDatabase(st, path, error);
      return;
    }
    const QString mak = st.files.path(QStringLiteral("OPTIONS.mak"));
    const bool fromCopy = QFileInfo(mak).isFile() && QFile::copy(mak, path);
    // The operator is told what happened to the options: they are now the copy's (or new
    // ones), and the damaged file beside them is what an engineer can recover them from.
    const QString replaced = QStringLiteral("THE DATABASE ") + path +
                             QStringLiteral(" CANNOT BE READ.\n") + error.description +
                             QStringLiteral("\nIT IS KEPT AS ") + QFileInfo(kept).fileName() +
                             (fromCopy ? QStringLiteral("; ITS COPY OPTIONS.mak TAKES ITS PLACE.")
                                       : QStringLiteral("; A NEW ONE TAKES ITS PLACE."));
    Log_Fault(st, replaced);
    MsgBox(st.dialogs(), replaced, msgbox::Critical);
  }
  if (!QFileInfo(path).isFile()) {
    Check_Options_DB(st);
    return;
  }
  if (!db.isOpen() && !openStationDatabase(db, st, kDatabase)) return;
  if (db.tableExists(kTable)) {
    // Keep a table that only lacks its row; a table without its columns is made anew.
    bool complete = true;
    for (const auto& c : optionsColumns()) complete = complete && db.hasColumn(kTable, c.name);
    if (complete) {
      if (firstRowId(db).isNull()) {
        db.exec(QStringLiteral("INSERT INTO OPTIONS (DROPS_FIRST) VALUES (-1)"));
        db.close();
        Update_Options(st);
      }
      return;
    }
    db.dropTable(kTable);
  }
  createOptionsTable(st, db, false);
}

bool setDemoColumn(Station& st, bool on) {
  Database db;
  if (!openStationDatabase(db, st, kDatabase)) return false;
  const QVariant id = firstRowId(db);
  if (id.isNull()) return false;
  return db.exec(QStringLiteral("UPDATE OPTIONS SET DEMO = ? WHERE rowid = ?"),
                 {toDbYesNo(on), id});
}

}  // namespace

bool Check_Options_DB(Station& st) {
  if (st.files.exists(kDatabase)) return true;
  // A new file gets this spelling; lookups find it whatever the case.
  const QString path = st.files.path(QStringLiteral("OPTIONS.mdb"));
  Database db;
  if (!db.create(path)) {
    reportStep(st, db.lastError());
    return true;
  }
  // The database holds the operators' passwords.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  createOptionsTable(st, db, true);
  // A database the disk had no room to give its row is not left behind: every later start
  // would take it as made, and its copy OPTIONS.mak, which the start brings in while there is
  // no OPTIONS.MDB, would never come.
  if (firstRowId(db).isNull()) {
    db.close();
    for (const QString& file : {path, path + QStringLiteral("-journal")}) QFile::remove(file);
  }
  return true;
}

OptionsRowWrite Update_Options(Station& st) {
  Database db;
  if (!openStationDatabase(db, st, kDatabase)) {
    Write_Error_Log(st, QStringLiteral("Update_Options: ") + db.lastError().description);
    return OptionsRowWrite::Absent;
  }
  const QVariant id = firstRowId(db);
  if (id.isNull()) {
    Write_Error_Log(st, QStringLiteral("Update_Options: No current record."));
    return OptionsRowWrite::Absent;
  }
  const Parameters& p = st.shell.params;
  const bool ok =
      Write_Options_Columns(db, {{"DROPS_FIRST", toDbYesNo(st.shell.options.DROPS_FIRST != 0)},
                                 {"HIDDEN_MENU", toDbYesNo(st.shell.options.HIDDEN_MENU != 0)},
                                 {"MFG_NAME", p.MFG_NAME[0]},
                                 {"DEMO", toDbYesNo(st.shell.DEMO != 0)},
                                 {"OPTIMIZE", toDbYesNo(p.OPTIMIZE != 0)},
                                 {"NETWORK_PATH", p.NETWORK_PATH},
                                 {"Print_Labels", toDbYesNo(p.PRINT_LABELS != 0)},
                                 {"TRIM_FLAG", toDbYesNo(p.TRIM_FLAG != 0)},
                                 {"DROP_TRACKING", toDbYesNo(p.DROP_TRACKING != 0)}});
  if (ok) return OptionsRowWrite::Written;
  Write_Error_Log(st, QStringLiteral("Update_Options: ") + db.lastError().description);
  return OptionsRowWrite::Refused;
}

bool Write_Options_Columns(Database& db, const QList<std::pair<QString, QVariant>>& values) {
  const QVariant id = firstRowId(db);
  if (id.isNull()) return false;
  QStringList sets;
  QVariantList bound;
  for (const auto& [column, value] : values) {
    if (!db.hasColumn(kTable, column)) continue;
    sets << quoteIdentifier(column) + QStringLiteral(" = ?");
    bound << value;
  }
  if (sets.isEmpty()) return true;
  bound << id;
  return db.exec(QStringLiteral("UPDATE OPTIONS SET ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(" WHERE rowid = ?"),
                 bound);
}

void Set_Demo_On(Station& st) {
  setDemoColumn(st, true);
}
void Set_Demo_Off(Station& st) {
  setDemoColumn(st, false);
}

void readOptionsRow(Station& st) {
  if (takeRow(st)) return;
  // Reported once, then read again: a database that another program held while the message
  // was up gives its row now. Otherwise it is repaired, and the start goes on with the values
  // of the parameter files.
  MsgBox(st.dialogs(), QStringLiteral("OPTIONS DATABASE ERROR"));
  if (takeRow(st)) return;
  repairRow(st);
}
