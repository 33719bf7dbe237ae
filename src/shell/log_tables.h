#pragma once

#include <QList>
#include <QString>

#include "platform/db/database.h"

class Station;

// The six log tables of OPTIONS.MDB: their layouts, the creators that make them and purge
// their old rows. They sit with the shell because the start-up's schema upgrade creates
// three of them; the manual-cut writers of the records use the same layouts.

struct LogTableLayout {
  QString name;              // the fixed table name
  QList<ColumnDef> columns;  // in table order
  int retentionDays;         // rows older than this many days are purged
};

const LogTableLayout& ManLogLayout();          // MAN_LOG: manual cutting per day and shift
const LogTableLayout& FullManLogLayout();      // FULL_MAN_LOG: one row per manual cut
const LogTableLayout& PerformanceLogLayout();  // Performance_LOG: one row per day
const LogTableLayout& BatchLogLayout();        // BATCH_LOG: completed batches
const LogTableLayout& UserLogLayout();         // USER_LOG: users
const LogTableLayout& AbandonDropLayout();     // ABANDON_DROP: abandoned drops

// Creators. Each returns the table's name when the table was defined or found, empty text
// when OPTIONS.MDB is missing or cannot be opened. An existing table keeps its rows younger
// than the retention. The three with a layout test replace a table whose column count is
// not the current layout's by an empty table of the current layout.
QString Create_MAN_LOG_TABLE(Station& st, const QString& tableName = "MAN_LOG");
QString Create_FULL_MAN_LOG_TABLE(Station& st, const QString& tableName = "FULL_MAN_LOG");
QString Create_ABANDON_DROP_TABLE(Station& st);
QString Create_USER_TABLE(Station& st, const QString& New_Name = "USER_LOG");
QString Create_BATCH_TABLE(Station& st, const QString& New_Name = "BATCH_LOG");
QString Create_Performance_TABLE(Station& st, const QString& New_Name = "Performance_LOG");

// The creators' common work, for other dated working tables of OPTIONS.MDB: defines the table
// or purges an existing one; with `layoutTest` a table of another column count is made again,
// empty.
QString Create_Dated_Options_Table(Station& st, const LogTableLayout& layout,
                                   const QString& tableName, bool layoutTest);
