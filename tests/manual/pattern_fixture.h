#pragma once

#include <gtest/gtest.h>

#include <QSqlRecord>
#include <QVariantMap>

#include "common/test_station.h"
#include "manual/pattern_store.h"
#include "platform/db/database.h"
#include "records/records_fixture.h"
#include "shell/schema_tables.h"

// pattern.mdb with PATTERN_LIST as the installation brings it, and helpers to fill and read it.

inline void Make_Pattern_Db(TestStation& t) {
  for (const DatabaseDef& def : InstallationDatabases(t.clock->now().date())) {
    if (def.fileName != kPatternDatabase) continue;
    Database db;
    ASSERT_TRUE(db.create(t.path(def.fileName)));
    for (const TableDef& table : def.tables) ASSERT_TRUE(db.createTable(table.name, table.columns));
  }
}

// Adds a row: its name, its lengths (L1 ...) and any other columns.
inline void Add_Pattern_Row(TestStation& t, const QString& name, const QList<double>& lengths,
                            const QVariantMap& other = {}) {
  QVariantMap values = other;
  values["pattern_name"] = name;
  for (int i = 0; i < lengths.size(); ++i) values[QString("L%1").arg(i + 1)] = lengths[i];
  QStringList names, marks;
  QVariantList bound;
  for (auto it = values.begin(); it != values.end(); ++it) {
    names << quoteIdentifier(it.key());
    marks << "?";
    bound << it.value();
  }
  Database db;
  ASSERT_TRUE(db.open(t.path(kPatternDatabase)));
  ASSERT_TRUE(
      db.exec("INSERT INTO PATTERN_LIST (" + names.join(",") + ") VALUES (" + marks.join(",") + ")",
              bound));
}

// Every row of PATTERN_LIST in stored order, by column name.
inline QList<QVariantMap> Pattern_Table(TestStation& t) {
  QList<QVariantMap> out;
  Database db;
  if (!db.open(t.path(kPatternDatabase))) return out;
  auto q = db.select("SELECT * FROM PATTERN_LIST ORDER BY rowid");
  while (q && q->next()) {
    QVariantMap row;
    for (int i = 0; i < q->record().count(); ++i) row[q->record().fieldName(i)] = q->value(i);
    out << row;
  }
  return out;
}

inline QStringList Pattern_Names(TestStation& t) {
  QStringList names;
  for (const QVariantMap& row : Pattern_Table(t)) names << row.value("pattern_name").toString();
  return names;
}

// The non-zero lengths of a row, as the length list shows them.
inline QStringList Row_Lengths(const QVariantMap& row) {
  PatternRow r;
  for (int i = 0; i < kPatternSlots; ++i) r.L[i] = row.value(QString("L%1").arg(i + 1)).toFloat();
  return Pattern_Lengths(r);
}

// A station with the record databases (counters) and an empty pattern store.
class PatternFixture : public RecordsFixture {
 protected:
  PatternFixture() { Make_Pattern_Db(t); }
};

// After a write cut off at any moment: the store holds the `oldCount` old patterns (named
// OLD...) untouched or the `newCount` new ones alone, nothing in between.
inline void Expect_Old_Or_New_Patterns(TestStation& t, int oldCount, int newCount) {
  Database db;
  ASSERT_TRUE(db.open(t.path(kPatternDatabase)));
  const int total = db.scalar("SELECT COUNT(*) FROM PATTERN_LIST").toInt();
  const int old =
      db.scalar("SELECT COUNT(*) FROM PATTERN_LIST WHERE pattern_name LIKE 'OLD%'").toInt();
  EXPECT_TRUE((total == oldCount && old == oldCount) || (total == newCount && old == 0))
      << total << " patterns, " << old << " old";
}
