/*
 * Brings the station's databases to the layout the code expects, working from the table and column
 * definitions of schema_tables. Install_Databases makes missing files and tables and then the
 * template copies; UPGRADE_DATABASES changes tables that are already there, with the build code,
 * the networked flag and a marker file choosing which. Both do their table work in transactions
 * through the helpers of the unnamed namespace. The remaining functions are separate helpers that
 * open a database by path, make a folder or read the machine number.
 */
#include "shell/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db/database.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/station.h"
#include "shell/log_tables.h"
#include "shell/schema_tables.h"

namespace {

// False for a missing file as well as for one that does not open, so callers can treat both as
// nothing to do.
bool OpenIn(Station& st, Database& db, const QString& fileName) {
  return st.files.exists(fileName) && db.open(st.files.path(fileName));
}

// Text and Memo count as one kind, so MakeColumn leaves a Text column alone where Memo is asked
// for, and the reverse.
bool IsTextKind(ColumnType type) {
  return type == ColumnType::Text || type == ColumnType::Memo;
}

// Adds the column when the table lacks it. Text widths are not enforced by the store, so
// a text column of another width already holds whatever the wider one would; only a
// column of another kind is converted (its values kept).
void MakeColumn(Database& db, const QString& table, const ColumnDef& column) {
  if (!db.tableExists(table)) return;
  if (!db.hasColumn(table, column.name)) {
    db.addColumn(table, column);
    return;
  }
  for (const ColumnDef& existing : db.columns(table)) {
    if (existing.name.compare(column.name, Qt::CaseInsensitive) != 0) continue;
    // A Long column asked for as Text is converted; a Text column asked for as Memo stays Text.
    if (IsTextKind(existing.type) != IsTextKind(column.type)) db.alterColumn(table, column);
    return;
  }
}

// Adds (`make` false) or makes (true) the columns of one table, all in one transaction: a
// start cut short leaves the table as it was, and the next start upgrades it whole. A change
// that fails is passed over; the others are kept.
void UpgradeTable(Database& db, const QString& table, const QList<ColumnDef>& columns, bool make) {
  // The table is looked up first, so no transaction is left open when there is nothing to upgrade.
  if (!db.tableExists(table) || !db.transaction()) return;
  for (const ColumnDef& column : columns) {
    if (make)
      MakeColumn(db, table, column);
    else if (!db.hasColumn(table, column.name))
      db.addColumn(table, column);
  }
  // A failed commit is rolled back because callers go on to upgrade further tables on the same
  // connection.
  if (!db.commit()) db.rollback();
}

// Values are bound by position: a row must list its values in the order of table.columns, one for
// each. Three columns give "VALUES (?, ?, ?)".
bool InsertRow(Database& db, const TableDef& table, const QVariantList& row) {
  QStringList names, marks;
  for (const ColumnDef& c : table.columns) {
    names << quoteIdentifier(c.name);
    marks << "?";
  }
  return db.exec("INSERT INTO " + quoteIdentifier(table.name) + " (" + names.join(", ") +
                     ") VALUES (" + marks.join(", ") + ")",
                 row);
}

// The table and its rows come together: a start cut short leaves neither, and the next
// first start makes both.
bool CreateWithRows(Database& db, const TableDef& table) {
  if (!db.transaction()) return false;
  if (!db.createTable(table.name, table.columns)) {
    db.rollback();
    return false;
  }
  for (const QVariantList& row : table.rows) InsertRow(db, table, row);
  return db.commit();
}

}  // namespace

void UPGRADE_DATABASES(Station& st) {
  const qint16 build = st.shell.machineRecord.Mfg_Number;

  {
    Database db;
    if (OpenIn(st, db, "MATERIAL.MDB"))
      UpgradeTable(db, "EXTRUSION", ExtrusionUpgradeColumns(), false);
  }

  Create_USER_TABLE(st, "USER_LOG");
  Create_BATCH_TABLE(st, "BATCH_LOG");
  Create_Performance_TABLE(st, "Performance_LOG");

  if (build == Build::Site25) {
    Database db;
    if (OpenIn(st, db, "CUTLIST.MDB")) {
      UpgradeTable(
          db, "CUTLIST",
          {CutlistBatchColumn(255), CutlistOrderColumn(), CutlistRemarksColumn(ColumnType::Text)},
          true);
      for (const char* table : {"Final_LIST", "FINAL_LIST0", "FINAL_LIST1", "RECUTS"})
        UpgradeTable(
            db, table,
            {CutlistBatchColumn(100), CutlistOrderColumn(), CutlistRemarksColumn(ColumnType::Text)},
            true);
    }
  }

  // The mere presence of manual_run.txt is enough; its content is not read. With that file a
  // Site25 station runs both blocks: the Text remarks columns made above then stay Text, as Memo
  // is the same kind.
  if (st.files.exists("manual_run.txt") || build == Build::Site10) {
    Database db;
    if (OpenIn(st, db, "CUTLIST.MDB")) {
      for (const char* table : {"CUTLIST", "Final_LIST", "FINAL_LIST0", "FINAL_LIST1"})
        UpgradeTable(db, table, {CutlistOrderColumn(), CutlistRemarksColumn(ColumnType::Memo)},
                     true);
    }
  }

  // Site10 counts as networked whatever the flag held before. The value goes into the shared shell
  // state, so it outlasts this call.
  if (build == Build::Site10) st.shell.NETWORKED_STATION = -1;

  if (st.shell.NETWORKED_STATION != 0 || build == Build::Site25 || build == Build::Site10) {
    Database db;
    if (OpenIn(st, db, "OPTIONS.MDB")) UpgradeTable(db, "OPTIONS", OptionsNetworkColumns(), true);
  }
}

void Install_Databases(Station& st) {
  // Fetched once, with today's date, so that both loops below work from the same definitions.
  const QList<DatabaseDef> databases = InstallationDatabases(st.clock().now().date());
  for (const DatabaseDef& def : databases) {
    // A template the installer left is the database's first form.
    if (!st.files.exists(def.fileName) && !def.templateName.isEmpty() &&
        st.files.exists(def.templateName))
      copyFileAtomic(st.files.path(def.templateName), st.files.path(def.fileName));
    Database db;
    // Looks again after the copy, whose result is not tested: a file still missing goes on to be
    // created. One that exists but does not open is passed over, not made anew, so its data is not
    // replaced.
    if (st.files.exists(def.fileName)) {
      if (!db.open(st.files.path(def.fileName))) continue;
    } else if (!def.createFile || !db.create(st.files.path(def.fileName))) {
      continue;
    }
    // Also completes a database that came from a template or an earlier start with some tables
    // missing.
    for (const TableDef& table : def.tables)
      if (!db.tableExists(table.name)) CreateWithRows(db, table);
  }
  // Templates last, from the closed and complete databases.
  for (const DatabaseDef& def : databases) {
    if (def.templateName.isEmpty() || st.files.exists(def.templateName)) continue;
    // The file can still be missing here, when its definition does not allow creating it or
    // creating it failed.
    if (!st.files.exists(def.fileName)) continue;
    copyFileAtomic(st.files.path(def.fileName), st.files.path(def.templateName));
  }
}

void Create_DECEL_TABLE(Station& st) {
  Database db;
  if (!OpenIn(st, db, "OPTIONS.MDB")) return;
  // Keeps the values of an existing table when this is called again.
  if (db.tableExists(DecelTable().name)) return;
  CreateWithRows(db, DecelTable());
}

QString Create_REASON_CODES_TABLE(const QString& databasePath) {
  Database db;
  if (db.open(databasePath) && !db.tableExists(ReasonCodesTable().name))
    CreateWithRows(db, ReasonCodesTable());
  // The name comes back on every path, even when the database did not open, so it does not tell
  // whether the table is there.
  return ReasonCodesTable().name;
}

void CREATE_OPTLIST_TABLE(const QString& New_Name) {
  Q_UNUSED(New_Name);
}

bool Append_Field(const QString& databasePath, const QString& tableName, const QString& fieldName,
                  int typeCode, int size) {
  // Starts as Text of size 0; `size` is used for type code 10 alone.
  ColumnDef column{fieldName, ColumnType::Text, 0, {}};
  switch (typeCode) {
    case 1:
      column.type = ColumnType::YesNo;
      break;
    case 2:
      column.type = ColumnType::Byte;
      break;
    case 3:
      column.type = ColumnType::Integer;
      break;
    case 4:
      column.type = ColumnType::Long;
      break;
    case 5:
      column.type = ColumnType::Currency;
      break;
    case 6:
      column.type = ColumnType::Single;
      break;
    case 7:
      column.type = ColumnType::Double;
      break;
    case 8:
      column.type = ColumnType::DateTime;
      break;
    case 10:
      column.size = size;
      break;
    case 12:
      column.type = ColumnType::Memo;
      break;
    // Codes outside the list, such as 9 and 11, are refused before the database is opened.
    default:
      return false;
  }
  Database db;
  if (!QFileInfo::exists(databasePath) || !db.open(databasePath)) return false;
  if (!db.tableExists(tableName) || db.hasColumn(tableName, fieldName)) return false;
  return db.addColumn(tableName, column);
}

QString Create_Cutter_Link(Station& st, const QString& databasePath, const QString& linkName,
                           const QString& sourceTable) {
  Database db;
  const PathMapper mapper = [&st](const QString& p) { return st.settings.mapDrivePath(p); };
  if (!QFileInfo::exists(databasePath) || !db.open(databasePath, mapper)) return {};
  // The source keeps its drive letter here; translating it is left to the mapper handed to open.
  if (!db.createLink(linkName, ";DATABASE=G:\\CUTTER.MDB", sourceTable)) return {};
  return linkName;
}

QString Get_Database_Tables(const QString& DAtabaseNAME, int index) {
  Q_UNUSED(index);
  static const QStringList skipped{
      "DEFAULT",  "Sortlist",    "CUTLIST",     "Final_List",  "Final_List0",       "Final_List1",
      "MSysACEs", "MSysColumns", "MSysIndexes", "MSysQueries", "MSysRelationships", "MSysObjects"};
  Database db;
  if (!QFileInfo::exists(DAtabaseNAME) || !db.open(DAtabaseNAME)) return {};
  QString list;
  for (const QString& name : db.tables()) {
    if (skipped.contains(name, Qt::CaseSensitive)) continue;
    // Catches the letters in either case and anywhere in the name, so a user table containing
    // "msys" is left out too.
    if (name.toUpper().contains("MSYS")) continue;
    list += "\\" + name;
  }
  // Tables PARTS and STOCK give "\PARTS\STOCK\". A database with nothing to list gives "\", which
  // differs from the empty text of a failed open.
  return list + "\\";
}

void New_Folder(const QString& path) {
  QDir().mkdir(path);
  // Runs also when mkdir failed because the folder exists. The owner's rights are added to the
  // present ones, so none are taken away.
  QFile::setPermissions(
      path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

qint16 Get_Machine_No(Station& st) {
  if (!st.files.exists("ini\\MACH_NO.ini")) return st.shell.machineRecord.Machine_TYPE;
  const std::optional<QString> text = readTextFile(st.files.path("ini\\MACH_NO.ini"));
  // The file is written by hand; one saved as UTF-8 may begin with a byte-order mark.
  const QString firstLine =
      text ? withoutUtf8Mark(*text).section('\n', 0, 0).remove('\r') : QString();
  // "12.5" gives 12 and "13.5" gives 14. A file that exists but cannot be read counts as an empty
  // line, so the machine record's value is not used then.
  return static_cast<qint16>(RoundHalfEven(Val(firstLine)));
}
