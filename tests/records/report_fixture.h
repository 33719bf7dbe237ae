#pragma once

#include <gtest/gtest.h>

#include "records/records_fixture.h"
#include "records/report_table.h"
#include "records/report_viewer.h"
#include "records/summary_tables.h"

// The record databases with a capturing report viewer, and rows written as the runs write
// them.
class ReportFixture : public RecordsFixture {
 protected:
  ReportFixture() {
    auto viewer = std::make_unique<CapturingReportViewer>();
    shown = viewer.get();
    st.records.reportViewer = std::move(viewer);
    st.shell.STATION_NAME = "LINE9";
  }

  struct Row {
    QString name = "A";
    QString finish = "WHITE";
    double length = 240;
    QString order = "STOCK SIZE";
    QString yield = "90.00%";
    QString when = "2026-12-14 10:00:00";
    int qty = 1;
    QString user = "USER";
    QString machine = "LINE1";
  };

  // Adds a row to a report table (made when missing) of VRO_REPORT.MDB.
  void Add(const Row& r, const QString& table = kOptimizationTable) {
    Database db;
    ASSERT_TRUE(db.open(t.path("VRO_REPORT.MDB")));
    ASSERT_FALSE(Ensure_Report_Table(db, {}, table, QDate(2026, 12, 14)));
    ASSERT_TRUE(
        db.exec("INSERT INTO " + quoteIdentifier(table) +
                    " (JOB_NAME, NAME, FINISH, QTY, LENGTH, \"ORDER\", Yield, xDATE, "
                    "USER_NAME, Machine_No) VALUES ('JOB',?,?,?,?,?,?,?,?,?)",
                {r.name, r.finish, r.qty, r.length, r.order, r.yield, r.when, r.user, r.machine}))
        << db.lastError().description.toStdString();
  }

  // SUMMARY's rows as "NAME FINISH LOADS DROPS STICKS TOTAL DROP STOCK Yield".
  QStringList Summary() {
    return Query_Texts(t.path("VRO_REPORT.MDB"),
                       "SELECT NAME, FINISH, LOADS, DROPS, STICKS, TOTAL_LENGTH_USED, "
                       "TOTAL_DROP_USED, TOTAL_STOCK_USED, Yield FROM SUMMARY ORDER BY rowid");
  }

  CapturingReportViewer* shown = nullptr;
};
