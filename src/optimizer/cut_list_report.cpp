/*
 * Copies the selected cut list's table into memory and shows it in the report viewer, with the
 * list's name as title.
 */
#include "optimizer/cut_list_report.h"

#include <QSqlRecord>

#include "cutlists/cutlist_store.h"
#include "platform/db/database.h"
#include "records/report_layouts.h"
#include "records/report_viewer.h"
#include "services/station.h"

void Show_Cut_List_Report(Station& st) {
  const QString list = st.cutlists.SELECTED_LIST;
  QStringList columns;
  QList<QVariantList> rows;
  {
    Database db;
    // The tests run in this order because the table can be looked up only in an opened database;
    // failing one shows no report.
    if (list.isEmpty() || !openCutlistDatabase(st, db) || !db.tableExists(list)) return;
    auto q = db.select("SELECT * FROM " + quoteIdentifier(list) + " ORDER BY NAME, FINISH");
    if (!q) return;
    const QSqlRecord record = q->record();
    for (int i = 0; i < record.count(); ++i) columns << record.fieldName(i);
    while (q->next()) {
      QVariantList row;
      for (int i = 0; i < record.count(); ++i) row << q->value(i);
      rows << row;
    }
  }
  ReportPtr r = rptCutlist(st);
  r->setRecordSet(columns, rows);
  r->at("lblTitle").caption = list;
  // The report is handed over here, so its records and title must be set before.
  Show_Report(st, std::move(r), false);
}
