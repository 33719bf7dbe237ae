/*
 * Makes, replaces, reads and clears the tables that hold the cut lists, one table for a list. The
 * creators differ in how they settle a name clash: some ask through planAsking, others replace
 * without a question; they end in makeTable, which notes the creation date that
 * REMOVE_OLD_DATABASE_TABLES later goes by. Row access runs over kListColumns, so tables with
 * fewer columns can still be read and written. Notch mode chooses another database file and
 * another column layout.
 */
#include "cutlists/cutlist_store.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include <QFileInfo>
#include <QRegularExpression>

#include "cutlists/frm_cutlist.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

enum class Creator { Cutlist, Db, Archive, Net };

bool notchMode(Station& st) {
  return st.shell.machineRecord.Fabricate == 1;
}

QList<ColumnDef> listColumns(Station& st, Creator creator, const QString& name, bool notlist) {
  // The creator, the notch layout and the build code together settle the columns. Notch tables end
  // with LoadDate, ordinary tables of the Cutlist creator with Sort_Order; ordinary tables of the
  // other creators have neither, which is one reason why the row functions ask which columns a
  // table holds.
  const qint16 code = st.shell.machineRecord.Mfg_Number;
  const QString remarksDefault = notlist                ? QStringLiteral("\\\\")
                                 : code == Build::Site1 ? QStringLiteral("_")
                                                        : QStringLiteral("\\");
  // The later lines override the earlier: an ordinary Cutlist table gets 255 at each site, a notch
  // table of the Db creator 25 even at Site10. What is left takes 255 at Site10 and 25 elsewhere.
  int orderSize = code == Build::Site10 ? 255 : 25;
  if (creator == Creator::Cutlist && !notlist) orderSize = 255;
  if (creator == Creator::Db && notlist) orderSize = 25;

  ColumnDef remarks{QStringLiteral("REMARKS"), ColumnType::Text, 255, remarksDefault};
  // The name is compared with regard to case, so Final_List0 can get the memo column and
  // FINAL_LIST0 cannot.
  if (creator == Creator::Cutlist && !notlist && name.contains(QStringLiteral("Final_List")) &&
      (st.files.exists(QStringLiteral("manual_run.txt")) || code == Build::Site10))
    remarks.type = ColumnType::Memo;

  QList<ColumnDef> cols{
      {QStringLiteral("NAME"), ColumnType::Text, 50, QStringLiteral("PART")},
      {QStringLiteral("FINISH"), ColumnType::Text, 25, QStringLiteral("WHITE")},
      {QStringLiteral("QTY"), ColumnType::Integer, 0, 1},
      {QStringLiteral("LENGTH"), ColumnType::Single, 0, 0},
      {QStringLiteral("BIN_INFO"), ColumnType::Text, 255, QStringLiteral("NONE")},
      {QStringLiteral("ORDER"), ColumnType::Text, orderSize, QStringLiteral("NONE")},
      {QStringLiteral("MACHINE"), ColumnType::Integer, 0, 1},
      remarks,
      {QStringLiteral("PATTERN"), ColumnType::Integer, 0, 1},
      {QStringLiteral("PATTERN_LENGTH"), ColumnType::Single, 0, 0},
      {QStringLiteral("QTY_CUT"), ColumnType::Integer, 0, 0},
  };
  const bool integerBatch = notlist || creator == Creator::Archive;
  if (integerBatch)
    cols.push_back({QStringLiteral("BATCH"), ColumnType::Integer, 0, 0});
  else
    cols.push_back({QStringLiteral("BATCH"), ColumnType::Text,
                    creator == Creator::Cutlist ? 255 : 100, QStringLiteral("0")});
  if (notlist) {
    // The default is worked out now, so rows added on later days still get the day the table was
    // made.
    cols.push_back({QStringLiteral("LoadDate"), ColumnType::DateTime, 0,
                    toDbDateTime(st.clock().now().date(), QTime(0, 0))});
  } else if (creator == Creator::Cutlist) {
    cols.push_back({QStringLiteral("Sort_Order"), ColumnType::Long, 0, 0});
  }
  return cols;
}

void noteCreated(Station& st, Database& db, const QString& name) {
  noteListDate(db, name, toDbDateTime(st.clock().now()));
}

// False, with the database's error, when the list could not be dropped.
bool dropList(Database& db, const QString& name) {
  if (!db.dropTable(name)) return false;
  if (db.tableExists(kListDatesTable))
    db.exec(QStringLiteral("DELETE FROM %1 WHERE NAME = ?").arg(quoteIdentifier(kListDatesTable)),
            {name});
  return true;
}

bool openOrCreate(Database& db, Station& st, const QString& path) {
  if (path.isEmpty()) return false;
  if (QFileInfo::exists(path)) return db.open(path, stationPathMapper(st));
  return db.create(path, stationPathMapper(st));
}

bool makeTable(Station& st, Database& db, Creator creator, const QString& name, bool notlist) {
  if (!db.createTable(name, listColumns(st, creator, name, notlist))) return false;
  noteCreated(st, db, name);
  return true;
}

// The names of the tables the system keeps beside the lists in the same database (the work
// table, the plans, the re-cut list, ...), in any letter case, since the database does not
// tell case apart. A list under one of them would be emptied or overwritten by the next
// optimization or re-cut: a list named after an order file or copied under a new name is
// never given one of them.
bool isWorkTableName(const QString& name) {
  // Unlike isFixedPurposeName, which compares exactly, this finds Recuts as well as RECUTS.
  static const QStringList names{QStringLiteral("DEFAULT"),     QStringLiteral("SORTLIST"),
                                 QStringLiteral("CUTLIST"),     QStringLiteral("FINAL_LIST"),
                                 QStringLiteral("FINAL_LIST0"), QStringLiteral("FINAL_LIST1"),
                                 QStringLiteral("RECUTS"),      kListDatesTable.toUpper()};
  return names.contains(name.toUpper());
}

// The name-clash dialogue shared by the list creator and the network creator. It settles
// the name (a different one, or replacing the list of that name) and writes nothing.
std::optional<CutlistPlan> planAsking(Station& st, QString& name, const QString& path,
                                      Creator creator, bool neverAsk,
                                      bool refuseWorkNames = false) {
  const bool net = creator == Creator::Net;
  // A free name gives a plan without replacement, a clash answered No gives one with replacement,
  // and a changed name starts another round, where it is cleaned and tested again. The string
  // belongs to the caller and holds the settled name afterwards.
  for (;;) {
    name = cleanListName(name);
    {
      Database db;
      if (!openOrCreate(db, st, path)) {
        reportUnreadableDatabase(st, path, db.lastError());
        return std::nullopt;
      }
      const bool workName = refuseWorkNames && isWorkTableName(name);
      if (!name.isEmpty() && !workName && !db.tableExists(name)) return CutlistPlan{name, false};
    }
    // With neverAsk the answer counts as No, so an existing list is replaced without a question.
    const int answer =
        neverAsk ? msgbox::No
                 : MsgBox(st.dialogs(),
                          QStringLiteral("The name already exists, do you want to select a "
                                         "different one?"),
                          msgbox::YesNo);
    if (answer == msgbox::Yes) {
      name = net ? InputBox(st.dialogs(), QStringLiteral("Enter the list name"))
                 : InputBox(st.dialogs(), QStringLiteral("Enter the list name"),
                            QStringLiteral("New Cutlist Name"), name);
      if (name.isEmpty()) name = QStringLiteral("CUTLIST1");
      continue;
    }
    // These names are not replaced but changed to CUTLIST1, which none of the tests here matches,
    // so a No in the next round ends the loop.
    if (name == QStringLiteral("CUTLIST") || name.isEmpty() ||
        (refuseWorkNames && isWorkTableName(name))) {
      name = QStringLiteral("CUTLIST1");
      continue;
    }
    return CutlistPlan{name, true};
  }
}

bool makePlanned(Station& st, Database& db, Creator creator, const CutlistPlan& plan,
                 bool notlist) {
  // Between plan and making the list may have gone, so its presence is tested again before the
  // drop. A failed drop leaves the reason in db for the caller to tell.
  if (plan.replace) {
    // The screen lets go of the list it replaces first.
    if (creator != Creator::Net) releaseShownList(st);
    // A list that cannot be dropped (its disk full) is the reason told, not the "already
    // exists" of the new table made over it.
    if (db.tableExists(plan.name) && !dropList(db, plan.name)) return false;
  }
  return makeTable(st, db, creator, plan.name, notlist);
}

QString createAsking(Station& st, QString& name, const QString& path, Creator creator,
                     bool neverAsk, bool notlist) {
  const auto plan = planAsking(st, name, path, creator, neverAsk);
  // An unreadable database has been told by planAsking, so nothing more is said. The file was also
  // made there if there was none, so the plain open below is enough.
  if (!plan) return {};
  Database db;
  if (!db.open(path, stationPathMapper(st)) || !makePlanned(st, db, creator, *plan, notlist)) {
    MsgBox(st.dialogs(), QStringLiteral("THE LIST ") + plan->name +
                             QStringLiteral(" COULD NOT BE MADE.\n") + db.lastError().description);
    return {};
  }
  return plan->name;
}

}  // namespace

QString cutlistDatabaseName(Station& st) {
  return notchMode(st) ? QStringLiteral("notlist.mdb") : QStringLiteral("cutlist.mdb");
}

QString cutlistDatabasePath(Station& st) {
  return stationDatabasePath(st, cutlistDatabaseName(st));
}

bool openCutlistDatabase(Station& st, Database& db) {
  const QString path = cutlistDatabasePath(st);
  if (openOrCreate(db, st, path)) return true;
  reportUnreadableDatabase(st, path, db.lastError());
  return false;
}

bool isReservedListName(const QString& name) {
  // MSYS and LINK count anywhere in the name and in any case, so Blinker is reserved too, while
  // the fixed names must match exactly.
  const QString upper = name.toUpper();
  return isFixedPurposeName(name) || upper.contains(QStringLiteral("MSYS")) ||
         upper.contains(QStringLiteral("LINK"));
}

bool isFixedPurposeName(const QString& name) {
  // The rails' plans under both their spellings: the plan reader makes them as FINAL_LIST0
  // and FINAL_LIST1.
  static const QStringList fixed{
      QStringLiteral("DEFAULT"),     QStringLiteral("Sortlist"),    QStringLiteral("CUTLIST"),
      QStringLiteral("FINAL_LIST"),  QStringLiteral("Final_List0"), QStringLiteral("Final_List1"),
      QStringLiteral("FINAL_LIST0"), QStringLiteral("FINAL_LIST1"), QStringLiteral("RECUTS")};
  return fixed.contains(name);
}

QString cleanListName(const QString& name) {
  // The name " Job 12/A " becomes Job_12_A. Different names can fall together, as A-1 and A/1 both
  // give A_1, so a clash has to be tested after the cleaning.
  QString out;
  for (const QChar c : name.trimmed()) {
    const bool keep = c.isLetterOrNumber() || QStringLiteral("_#$+=!%~").contains(c);
    out += keep ? c : QChar(u'_');
  }
  // SQLite keeps names with this prefix for itself and refuses to make such a table.
  if (out.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive)) out.prepend(u'X');
  return out.left(64);
}

QString CREATE_CUTLIST_TABLE(Station& st, QString& New_Name) {
  // New_Name is changed to the settled name. Site10 and Site25 are not asked and replace a list of
  // the same name; names of work tables are let through here, which planCutlistTable does not do.
  const qint16 code = st.shell.machineRecord.Mfg_Number;
  return createAsking(st, New_Name, cutlistDatabasePath(st), Creator::Cutlist,
                      code == Build::Site10 || code == Build::Site25, notchMode(st));
}

std::optional<CutlistPlan> planCutlistTable(Station& st, QString& New_Name) {
  const qint16 code = st.shell.machineRecord.Mfg_Number;
  // Its names come from order files and the list copy, never from the system's own tables.
  return planAsking(st, New_Name, cutlistDatabasePath(st), Creator::Cutlist,
                    code == Build::Site10 || code == Build::Site25, true);
}

bool makeCutlistTable(Station& st, Database& db, const CutlistPlan& plan) {
  // The database must be open on the file the plan was made for, since the plan holds just a name
  // and whether to replace.
  return makePlanned(st, db, Creator::Cutlist, plan, notchMode(st));
}

void completeListColumns(Station& st, Database& db, const QString& table) {
  // Adds what is absent, with the layout's defaults, and leaves existing columns as they are, even
  // where their type or size differs from the layout.
  for (const ColumnDef& c : listColumns(st, Creator::Cutlist, table, notchMode(st)))
    if (!db.hasColumn(table, c.name)) db.addColumn(table, c);
}

QString CREATE_NET_CUTLIST_TABLE(Station& st, QString& New_Name) {
  const QString path = stationDatabasePath(st, QStringLiteral("M:\\cutlist.MDB"));
  if (path.isEmpty()) return {};
  return createAsking(st, New_Name, path, Creator::Net,
                      st.shell.machineRecord.Mfg_Number == Build::Site10, false);
}

QString CREATE_DB_CUTLIST_TABLE(Station& st, const QString& tableName,
                                const QString& databasePath) {
  const bool notlist = notchMode(st);
  const QString path = notlist ? cutlistDatabasePath(st) : databasePath;
  QString name = cleanListName(tableName);
  Database db;
  if (name.isEmpty() || !openOrCreate(db, st, path)) return {};
  // A table of this name is replaced without asking. An existing CUTLIST is kept: the new table
  // becomes CUTLIST1 and takes the place of an earlier CUTLIST1.
  if (db.tableExists(name)) {
    if (name == QStringLiteral("CUTLIST")) name = QStringLiteral("CUTLIST1");
    dropList(db, name);
  }
  return makeTable(st, db, Creator::Db, name, notlist) ? name : QString();
}

QString CREATE_ARCHIVE_CUTLIST_TABLE(Station& st, const QString& tableName) {
  const QString name = cleanListName(tableName);
  Database db;
  if (name.isEmpty() || !openOrCreate(db, st, cutlistDatabasePath(st))) return {};
  dropList(db, name);
  return makeTable(st, db, Creator::Archive, name, notchMode(st)) ? name : QString();
}

QString Create_Cutlist_Link(Station& st, const QString& databasePath, const QString& linkName,
                            const QString& sourceTable) {
  Database db;
  if (!db.open(databasePath, stationPathMapper(st))) return {};
  const QString connect =
      QStringLiteral(";DATABASE=") + st.files.path(QStringLiteral("CUTLIST.MDB"));
  if (!db.createLink(linkName, connect, sourceTable)) return {};
  return linkName;
}

bool Check_Database_Opens(const QString& databasePath) {
  Database db;
  return db.open(databasePath);
}

bool Check_Cutlist(Station& st, const QString& TblName) {
  Database db;
  if (!db.open(cutlistDatabasePath(st), stationPathMapper(st))) return false;
  if (!db.tableExists(TblName)) return false;
  // True means that no row still stands at QTY_CUT 0: a row of QTY 10 with 1 cut passes, and so
  // does a list without rows. A missing or unreadable list gives false.
  auto q = db.select(
      QStringLiteral("SELECT 1 FROM %1 WHERE QTY_CUT = 0 LIMIT 1").arg(quoteIdentifier(TblName)));
  if (!q) return false;
  return !q->next();
}

void REMOVE_OLD_DATABASE_TABLES(Station& st, const QString& DataBaseName, qint16 TableDateDiff) {
  if (TableDateDiff < 2) return;
  const QString path = stationDatabasePath(st, DataBaseName);
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  Database db;
  if (!db.open(path, stationPathMapper(st))) return;
  if (!db.tableExists(kListDatesTable)) return;
  const QDate today = st.clock().now().date();
  QStringList old;
  QString names;
  const QStringList tables = db.tables();
  if (auto q = db.select(
          QStringLiteral("SELECT NAME, CREATED FROM %1").arg(quoteIdentifier(kListDatesTable)))) {
    while (q->next()) {
      const QString name = q->value(0).toString();
      const QString upper = name.toUpper();
      // Lists whose name contains CUTLIST, such as CUTLIST1, stay whatever their age. A date left
      // behind by a table that is gone is passed over.
      if (!tables.contains(name, Qt::CaseInsensitive) || name.startsWith(QStringLiteral("MSys")) ||
          upper.contains(QStringLiteral("LINK")) || upper.contains(QStringLiteral("FINAL_LIST")) ||
          upper.contains(QStringLiteral("CUTLIST")) || upper.contains(QStringLiteral("RECUTS")))
        continue;
      const QDateTime created = fromDbDateTime(q->value(1));
      // The limit itself still counts as young: at 30, a list 30 days old stays and one of 31 days
      // goes.
      if (!created.isValid() || created.date().daysTo(today) <= TableDateDiff) continue;
      old << name;
      names += name + QChar(250);
    }
  }
  // The drops go in one transaction: each on its own, written through to the disk, took
  // a minute for 3,000 lists. What was dropped before a failure is kept, as before.
  const bool together = db.transaction();
  // The names were gathered first because SQLite does not drop a table while a query on the same
  // connection is still reading.
  for (const QString& name : old) {
    if (!db.dropTable(name)) {
      // The commit keeps the drops made so far; the remaining old lists are left for a later call.
      if (together) db.commit();
      Write_Error_Log(
          st, QStringLiteral("Data Source = ") + path + QStringLiteral(" Table LIst =") + names);
      return;
    }
    db.exec(QStringLiteral("DELETE FROM %1 WHERE NAME = ?").arg(quoteIdentifier(kListDatesTable)),
            {name});
  }
  if (together && !db.commit()) {
    Write_Error_Log(st, QStringLiteral("Data Source = ") + path + QStringLiteral(" Table LIst =") +
                            names + QStringLiteral(" ") + db.lastError().description);
    db.rollback();
  }
}

void FILL_BLANK_BIN_ORDER(Station& st, const QString& tableName) {
  Database db;
  if (!db.open(cutlistDatabasePath(st), stationPathMapper(st))) return;
  const QString t = quoteIdentifier(tableName);
  // A single space is what is matched; an empty text and NULL stay. Failures are not told, so a
  // list that does not exist passes here in silence and is reported by NGO afterwards.
  db.exec(QStringLiteral("UPDATE %1 SET BIN_INFO = 'NONE' WHERE BIN_INFO = ' '").arg(t));
  db.exec(QStringLiteral("UPDATE %1 SET \"ORDER\" = 'NONE' WHERE \"ORDER\" = ' '").arg(t));
}

void SWAP_MERGE_PART_NAMES(Station& st) {
  Database material;
  if (!openStationDatabase(material, st, QStringLiteral("MATERIAL.MDB"))) return;
  auto q = material.select(
      QStringLiteral("SELECT PART_NAME, SWAP_NAME FROM EXTRUSION WHERE SWAP_NAME <> ''"));
  if (!q) return;
  Database lists;
  if (!lists.open(stationDatabasePath(st, QStringLiteral("cutlist.mdb")), stationPathMapper(st)))
    return;
  // The swaps run one after another: a row renamed from A to B is renamed again when a later swap
  // starts from B.
  while (q->next())
    lists.exec(QStringLiteral("UPDATE Merge SET NAME = ? WHERE NAME = ?"),
               {q->value(1).toString(), q->value(0).toString()});
}

namespace {

// The columns of a list row and the field of a row that each one holds. A list of an older
// layout holds only some of them: it is read with the others at the row's defaults and
// written in those it holds.
using ListField = std::variant<QString CUTLIST_RECORD::*, qint16 CUTLIST_RECORD::*,
                               float CUTLIST_RECORD::*, qint32 CUTLIST_RECORD::*>;
struct ListColumn {
  const char* name;
  ListField field;
};
// The order here is the order of the values in both directions: readCutlistRows takes the i-th
// value for the i-th entry. A field added to CUTLIST_RECORD has to be entered here to be stored.
// LoadDate has no entry, so an insert leaves it to the table's default.
const ListColumn kListColumns[] = {
    {"NAME", &CUTLIST_RECORD::NAME},
    {"FINISH", &CUTLIST_RECORD::FINISH},
    {"QTY", &CUTLIST_RECORD::QTY},
    {"LENGTH", &CUTLIST_RECORD::LENGTH},
    {"BIN_INFO", &CUTLIST_RECORD::BIN_INFO},
    {"ORDER", &CUTLIST_RECORD::ORDER},
    {"MACHINE", &CUTLIST_RECORD::MACHINE},
    {"REMARKS", &CUTLIST_RECORD::REMARKS},
    {"PATTERN", &CUTLIST_RECORD::PATTERN},
    {"PATTERN_LENGTH", &CUTLIST_RECORD::PATTERN_LENGTH},
    {"QTY_CUT", &CUTLIST_RECORD::QTY_CUT},
    {"BATCH", &CUTLIST_RECORD::BATCH},
    {"Sort_Order", &CUTLIST_RECORD::Sort_Order},
};

QVariant fieldValue(const CUTLIST_RECORD& r, const ListField& field) {
  return std::visit(
      [&r](auto member) -> QVariant {
        using T = std::decay_t<decltype(r.*member)>;
        // QVariant has no constructor for a 16-bit integer, so the value is widened to int.
        if constexpr (std::is_same_v<T, qint16>)
          return int(r.*member);
        else
          return r.*member;
      },
      field);
}

void setField(CUTLIST_RECORD& r, const ListField& field, const QVariant& v) {
  std::visit(
      [&](auto member) {
        using T = std::decay_t<decltype(r.*member)>;
        // A NULL becomes an empty text or 0, not the field's default. A number too large for a
        // qint16 field wraps: 40000 is read as -25536.
        if constexpr (std::is_same_v<T, QString>)
          r.*member = v.toString();
        else if constexpr (std::is_same_v<T, float>)
          r.*member = v.toFloat();
        else
          r.*member = T(v.toInt());
      },
      field);
}

bool holdsColumn(const QList<ColumnDef>& columns, const char* name) {
  return std::any_of(columns.begin(), columns.end(), [name](const ColumnDef& c) {
    return c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  });
}

}  // namespace

// Rows written before a failing one stay unless the caller holds a transaction. An older table
// takes just the columns it has, and the values of the others are left out without notice.
bool appendCutlistRows(Database& db, const QString& table,
                       const std::vector<CUTLIST_RECORD>& rows) {
  // A missing table is written whole: the engine names the fault.
  const QList<ColumnDef> held = db.columns(table);
  std::vector<const ListColumn*> written;
  QStringList names, marks;
  for (const ListColumn& c : kListColumns) {
    if (!held.isEmpty() && !holdsColumn(held, c.name)) continue;
    written.push_back(&c);
    names << quoteIdentifier(QLatin1String(c.name));
    marks << QStringLiteral("?");
  }
  const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoteIdentifier(table), names.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", ")));
  for (const auto& r : rows) {
    QVariantList v;
    for (const ListColumn* c : written) v << fieldValue(r, c->field);
    if (!db.exec(sql, v)) return false;
  }
  return true;
}

std::vector<CUTLIST_RECORD> readCutlistRows(Station& st, const QString& table) {
  Database db;
  if (!db.open(cutlistDatabasePath(st), stationPathMapper(st))) return {};
  // The rowid gives the order in which the rows were stored. An unreadable database looks the same
  // to the caller as an empty list.
  return readCutlistRows(db, table, QStringLiteral("rowid"));
}

// The texts orderBy and where go into the SQL as they are, so names in them must already be
// quoted; values belong in whereValues, which are bound.
std::vector<CUTLIST_RECORD> readCutlistRows(Database& db, const QString& table,
                                            const QString& orderBy, const QString& where,
                                            const QVariantList& whereValues) {
  std::vector<CUTLIST_RECORD> out;
  // A column the list lacks is read as its default under its own name, so that an ORDER BY
  // naming it still sorts.
  const QList<ColumnDef> held = db.columns(table);
  const CUTLIST_RECORD defaults;
  QStringList select;
  QVariantList values;
  for (const ListColumn& c : kListColumns) {
    const QString name = quoteIdentifier(QLatin1String(c.name));
    if (holdsColumn(held, c.name)) {
      select << name;
    } else {
      // A list without Sort_Order, for example, gets a placeholder under that name with 0 bound to
      // it.
      select << QStringLiteral("? AS ") + name;
      values << fieldValue(defaults, c.field);
    }
  }
  const QString condition = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
  // Placeholders are filled by position and those of the column list stand before the WHERE, so
  // the defaults must come first in values.
  values += whereValues;
  auto q = db.select(
      QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
          .arg(select.join(QStringLiteral(", ")), quoteIdentifier(table), condition, orderBy),
      values);
  if (!q) return out;
  while (q->next()) {
    CUTLIST_RECORD r;
    int i = 0;
    for (const ListColumn& c : kListColumns) setField(r, c.field, q->value(i++));
    out.push_back(r);
  }
  return out;
}
