#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include "platform/db/database.h"

// The tables and columns the system's databases must hold, as data: what the start-up's
// schema upgrade adds to older databases, and what a first start puts into the databases
// that a fresh station folder lacks.

struct TableDef {
  QString name;
  QList<ColumnDef> columns;  // in table order
  QList<QVariantList> rows;  // rows a new table starts with, one value per column
};

struct DatabaseDef {
  QString fileName;  // as the system names it ("MATERIAL.MDB")
  QList<TableDef> tables;
  QString templateName;    // the template copy restored at start; empty: none
  bool createFile = true;  // false: made by its own creator, only completed here
};

// The columns of table EXTRUSION of MATERIAL.MDB as shipped.
const QList<ColumnDef>& ExtrusionBaseColumns();

// The 19 columns of every production-record table (OPTIMIZATION, one table per part and
// finish, their server and archive copies), in table order with their defaults; xDATE
// defaults to the day the table is made.
QList<ColumnDef> ReportTableColumns(const QDate& today);

// Columns added to table EXTRUSION of MATERIAL.MDB when missing, in this order.
const QList<ColumnDef>& ExtrusionUpgradeColumns();

// Table DECEL of OPTIONS.MDB with its one row of deceleration settings.
const TableDef& DecelTable();
// Table REASON_CODES (re-cut reasons); no rows.
const TableDef& ReasonCodesTable();

// Columns the networked builds add to the OPTIONS row.
const QList<ColumnDef>& OptionsNetworkColumns();

// The cut-list row's columns that the upgrade makes on two builds, with the row's
// defaults. `batchSize` 255 for CUTLIST, 100 for the plan and re-cut tables.
ColumnDef CutlistBatchColumn(int batchSize);
ColumnDef CutlistOrderColumn();
ColumnDef CutlistRemarksColumn(ColumnType type);

// Every database a station needs, with the tables that come with it. A date default of
// "today" is written as the date given.
QList<DatabaseDef> InstallationDatabases(const QDate& today);
