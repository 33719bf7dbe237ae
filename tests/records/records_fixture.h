#pragma once

#include <gtest/gtest.h>

#include <QSqlRecord>
#include <QVariantMap>

#include "common/test_station.h"
#include "platform/db/database.h"
#include "shell/schema_tables.h"

// Makes the record databases of a first start in a station folder: VRO_REPORT.MDB with
// OPTIMIZATION and COST, VRORPT.MDB with its two counter rows.
inline void Make_Record_Databases(TestStation& t) {
  for (const DatabaseDef& def : InstallationDatabases(t.clock->now().date())) {
    if (def.fileName != "VRO_REPORT.MDB" && def.fileName != "VRORPT.MDB") continue;
    Database db;
    ASSERT_TRUE(db.create(t.path(def.fileName)));
    for (const TableDef& table : def.tables) {
      ASSERT_TRUE(db.createTable(table.name, table.columns));
      for (const QVariantList& row : table.rows) {
        QStringList marks;
        for (int i = 0; i < row.size(); ++i) marks << "?";
        ASSERT_TRUE(db.exec(
            "INSERT INTO " + quoteIdentifier(table.name) + " VALUES (" + marks.join(",") + ")",
            row));
      }
    }
  }
}

// The rows a query returns from a database file, each row's values joined by " "; empty when
// the file does not open.
inline QStringList Query_Texts(const QString& file, const QString& sql) {
  QStringList out;
  Database db;
  if (!db.open(file)) return out;
  auto q = db.select(sql);
  while (q && q->next()) {
    QStringList values;
    for (int i = 0; i < q->record().count(); ++i) values << q->value(i).toString();
    out << values.join(' ');
  }
  return out;
}

// The three files one cut's booking writes, opened after a crash: each must open and pass
// the engine's integrity check (call through ASSERT_NO_FATAL_FAILURE).
struct BookingFiles {
  Database list, report, counters;
  void open(TestStation& t) {
    ASSERT_TRUE(list.open(t.path("cutlist.mdb")));
    ASSERT_TRUE(report.open(t.path("VRO_REPORT.MDB")));
    ASSERT_TRUE(counters.open(t.path("VRORPT.MDB")));
    for (Database* db : {&list, &report, &counters})
      ASSERT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok") << db->path().toStdString();
  }
};

// A station folder with the record databases and the error log switched on.
class RecordsFixture : public ::testing::Test {
 protected:
  RecordsFixture() {
    t.write("DEBUG.txt", "");
    Make_Record_Databases(t);
  }

  // The rows of a table, each by column name, in table order; empty when it is missing.
  QList<QVariantMap> Rows(const QString& database, const QString& table) {
    QList<QVariantMap> out;
    Database db;
    if (!db.open(t.path(database))) return out;
    auto q = db.select("SELECT * FROM " + quoteIdentifier(table) + " ORDER BY rowid");
    if (!q) return out;
    while (q->next()) {
      QVariantMap row;
      for (int i = 0; i < q->record().count(); ++i) row[q->record().fieldName(i)] = q->value(i);
      out << row;
    }
    return out;
  }

  // One column of every row of a table.
  QStringList Column(const QString& database, const QString& table, const QString& column) {
    QStringList out;
    for (const QVariantMap& row : Rows(database, table)) out << row.value(column).toString();
    return out;
  }

  QString ErrorLog() { return QString::fromLatin1(t.read("error.log")); }

  TestStation t;
  Station& st = *t;
};
