/*
 * Sets up and inspects a station's material master for tests. makeMaterialDb must run first,
 * because the other helpers open the database without creating it. Each helper opens its own
 * Database, so they share only the file in the station's folder. A failed ASSERT here ends just
 * the helper, and the calling test runs on unless it checks.
 */
#pragma once

#include <gtest/gtest.h>

#include "common/test_station.h"
#include "platform/db/record_set.h"
#include "platform/db/station_db.h"
#include "shell/schema_tables.h"

// A MATERIAL.MDB with table EXTRUSION and a few helpers to fill and read it.

// The table as shipped; `upgraded` adds the columns that the start-up adds.
inline void makeMaterialDb(TestStation& t, bool upgraded = true) {
  Database db;
  ASSERT_TRUE(db.create(t.path("MATERIAL.MDB")));
  QList<ColumnDef> c = ExtrusionBaseColumns();
  if (upgraded) c << ExtrusionUpgradeColumns();
  ASSERT_TRUE(db.createTable("EXTRUSION", c));
}

// Appends without looking for the name, so a second call with the same name makes a duplicate row.
inline void addPart(TestStation& t, const QString& name, const QVariantMap& values) {
  Database db;
  ASSERT_TRUE(openStationDatabase(db, *t.station, "MATERIAL.MDB"));
  RecordSet rs;
  ASSERT_TRUE(rs.openTable(db, "EXTRUSION"));
  ASSERT_TRUE(rs.addNew());
  rs.setValue("PART_NAME", name);
  for (auto it = values.begin(); it != values.end(); ++it)
    ASSERT_TRUE(rs.setValue(it.key(), it.value()));
  ASSERT_TRUE(rs.update());
}

inline QVariant column(TestStation& t, const QString& part, const QString& name) {
  Database db;
  openStationDatabase(db, *t.station, "MATERIAL.MDB");
  // SQL cannot bind a column name, so that is quoted into the text while the part is bound.
  return db.scalar("SELECT " + quoteIdentifier(name) + " FROM EXTRUSION WHERE PART_NAME = ?",
                   {part});
}

inline int rows(TestStation& t) {
  Database db;
  openStationDatabase(db, *t.station, "MATERIAL.MDB");
  return db.scalar("SELECT COUNT(*) FROM EXTRUSION").toInt();
}

// Every part name, in name order.
inline QStringList partNames(TestStation& t) {
  Database db;
  openStationDatabase(db, *t.station, "MATERIAL.MDB");
  QStringList names;
  // Duplicates are listed once per row; a failed select yields an empty list.
  auto q = db.select("SELECT PART_NAME FROM EXTRUSION ORDER BY PART_NAME, rowid");
  while (q && q->next()) names << q->value(0).toString();
  return names;
}
