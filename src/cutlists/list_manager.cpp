#include "cutlists/list_manager.h"

#include <QMap>

#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/screen_names.h"
#include "services/station.h"
#include "services/vromsg.h"
#include "shell/builds.h"

namespace {

// The names the chooser's reload leaves out: the fixed ones and the engine's own.
bool reloadSkips(const QString& name) {
  return isFixedPurposeName(name) || name.toUpper().contains(QStringLiteral("MSYS"));
}

bool hasOpenRow(Database& db, const QString& list) {
  const QString t = quoteIdentifier(list);
  return !db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE QTY <> QTY_CUT LIMIT 1").arg(t))
              .isNull();
}

// A list named by the operator's choice exists in the list database: the one test before
// its name goes into SQL text (always through quoteIdentifier).
bool listExists(Database& db, const QString& list) {
  return !list.isEmpty() && db.tables().contains(list, Qt::CaseInsensitive);
}

// The columns of `from` that `to` has too, quoted, so that a list of another layout (with or
// without Sort_Order or LoadDate) copies what both hold.
QString sharedColumns(Database& db, const QString& from, const QString& to) {
  QMap<QString, bool> target;
  for (const ColumnDef& c : db.columns(to)) target.insert(c.name.toUpper(), true);
  QStringList shared;
  for (const ColumnDef& c : db.columns(from))
    if (!c.rowKey && target.contains(c.name.toUpper())) shared << quoteIdentifier(c.name);
  return shared.join(QStringLiteral(", "));
}

}  // namespace

int Operator_Level(Station& st) {
  return int(Val(st.shell.OPERATOR_LEVEL));
}

bool Schedule_Station(Station& st) {
  if (st.shell.machineRecord.Mfg_Number != Build::Site25) return false;
  return !st.shell.params.ordersOnLocalDrive();
}

QStringList Offered_Lists(Station& st) {
  Database db;
  if (!openCutlistDatabase(st, db)) return {};
  const bool openOnly =
      st.shell.machineRecord.Mfg_Number == Build::Site25 && Operator_Level(st) != 5;
  QStringList out;
  for (const QString& name : db.tables()) {
    if (isReservedListName(name)) continue;
    if (openOnly && !hasOpenRow(db, name)) continue;
    out << name;
  }
  return out;
}

QStringList Reloaded_Lists(Station& st) {
  Database db;
  if (!openCutlistDatabase(st, db)) return {};
  QStringList out;
  for (const QString& name : db.tables())
    if (!reloadSkips(name)) out << name;
  return out;
}

QString Copy_List(Station& st, const QString& selected, const QString& newName) {
  QString name = newName;
  if (cleanListName(name).compare(selected, Qt::CaseInsensitive) == 0) {
    // Making the copy would first replace the list it copies.
    MsgBox(st.dialogs(),
           QStringLiteral("Cannot copy ") + selected + QStringLiteral(" onto itself."));
    return {};
  }
  if (st.shell.machineRecord.Mfg_Number == Build::Site25 && cleanListName(name).isEmpty())
    return {};
  // Build 25 replaces a list of that name unasked, as CREATE_DB_CUTLIST_TABLE does; other
  // builds ask. On every build the name of a table kept beside the lists (the work table, a
  // rail's plan, the re-cut list, the lists' dates) is never taken: the copy would replace it.
  const std::optional<CutlistPlan> plan = planCutlistTable(st, name);
  if (!plan) return {};
  if (plan->name.compare(selected, Qt::CaseInsensitive) == 0) {
    MsgBox(st.dialogs(),
           QStringLiteral("Cannot copy ") + selected + QStringLiteral(" onto itself."));
    return {};
  }

  Database db;
  if (!openCutlistDatabase(st, db)) return {};
  auto fail = [&] {
    const DbError e = db.lastError();
    db.rollback();
    Write_Error_Log(st,
                    QStringLiteral("COPY ") + selected + QStringLiteral(" -- ") + e.description);
    MsgBox(st.dialogs(), e.description);
    return QString();
  };
  if (!listExists(db, selected)) return {};
  if (!db.transaction() || !makeCutlistTable(st, db, *plan)) return fail();
  const QString columns = sharedColumns(db, selected, plan->name);
  if (!db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                   .arg(quoteIdentifier(plan->name), columns, quoteIdentifier(selected))) ||
      !db.commit())
    return fail();
  return plan->name;
}

namespace {
// The list the cut-list screen shows is open there: GO groups its rows and the run books its
// cuts in it.
bool openOnCutlistScreen(Station& st, const QString& list) {
  const auto* screen = qobject_cast<frmCUTLIST*>(st.cutlists.cutlistScreen.data());
  return screen && screen->model() &&
         screen->model()->tableName().compare(list, Qt::CaseInsensitive) == 0;
}
}  // namespace

bool Delete_List(Station& st, const QString& list) {
  if (openOnCutlistScreen(st, list)) return false;
  Database db;
  if (!openCutlistDatabase(st, db) || !listExists(db, list)) return false;
  if (!db.dropTable(list)) return false;
  if (db.tableExists(kListDatesTable))
    db.exec(QStringLiteral("DELETE FROM %1 WHERE NAME = ?").arg(quoteIdentifier(kListDatesTable)),
            {list});
  return true;
}

bool Complete_List(Station& st, const QString& list) {
  {
    Database db;
    if (!openCutlistDatabase(st, db) || !listExists(db, list)) return false;
    if (!db.exec(QStringLiteral("UPDATE %1 SET QTY_CUT = QTY").arg(quoteIdentifier(list))))
      return false;
  }
  Delay(st.clock(), 0.05);
  QString msg = QStringLiteral("SCHEDULE MARKED AS FINISHED");
  VROMSG(st, msg, 0xFF0000);
  return true;
}

void Delete_All_Lists(Station& st, const QStringList& lists) {
  // Every list table goes in one transaction, each with its creation date: one by one, each
  // waited for its own disk writes (some 12 ms a list, 6 s with the screen blank for 500
  // lists), and a deletion cut short left a list's date behind without its table.
  QStringList rest;
  {
    Database db;
    if (!openCutlistDatabase(st, db) || !db.transaction()) {
      rest = lists;
    } else {
      const bool dates = db.tableExists(kListDatesTable);
      const QStringList tables = db.tables();
      for (const QString& list : lists) {
        if (list.isEmpty() || openOnCutlistScreen(st, list)) continue;
        // A linked list is left to the deletion of its own, which detaches it.
        if (!tables.contains(list, Qt::CaseInsensitive)) {
          rest << list;
          continue;
        }
        // A list that cannot be dropped is passed over, and keeps its date.
        if (!db.exec(QStringLiteral("SAVEPOINT list_delete"))) {
          rest << list;
          continue;
        }
        const bool dropped =
            db.dropTable(list) && (!dates || db.exec(QStringLiteral("DELETE FROM %1 WHERE NAME = ?")
                                                         .arg(quoteIdentifier(kListDatesTable)),
                                                     {list}));
        db.exec(dropped ? QStringLiteral("RELEASE list_delete")
                        : QStringLiteral("ROLLBACK TO list_delete"));
        if (!dropped) db.exec(QStringLiteral("RELEASE list_delete"));
      }
      if (!db.commit()) {
        // Nothing was deleted: the lists go one by one, as each can.
        db.rollback();
        rest = lists;
      }
    }
  }
  for (const QString& list : rest) Delete_List(st, list);
}

bool PRINT_CUT_LIST_REPORT(Station& st, const QString& list) {
  bool rows = false;
  {
    Database db;
    if (openCutlistDatabase(st, db) && listExists(db, list))
      rows = !db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteIdentifier(list)))
                  .isNull();
  }
  if (!rows) {
    MsgBox(st.dialogs(), QStringLiteral("No Cut List Data Found!"));
    return false;
  }
  // The report reads the list named here, ordered by NAME and FINISH.
  st.cutlists.SELECTED_LIST = list;
  return Open_Screen(st, screen::kCutListReport);
}

void Open_Selected_List(Station& st, const QString& list, bool printStock) {
  frmCUTLIST& screen = cutlistScreen(st);
  st.cutlists.SELECTED_LIST = list;
  screen.bindList(list);
  if (printStock) Open_Screen(st, screen::kStockPullReport);
  const auto& m = st.shell.machineRecord;
  const bool hiddenRows = m.Mfg_Number == Build::Site25 && Operator_Level(st) < 5;
  screen.setGridVisible(!hiddenRows);
  screen.setEnabled(true);
  screen.show();
  screen.raise();
  const bool fromSetup = st.shell.CURRENT_SCREEN == 6;
  if (st.shell.DEMO == 99 || (hiddenRows && !fromSetup))
    screen.NGO_Click();
  else if (m.Mfg_Number == Build::Site10 && st.shell.DEMO == 0 && !fromSetup)
    screen.startGoTimer();
}
