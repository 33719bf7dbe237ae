#pragma once

#include <QDate>
#include <QFile>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

#include "platform/db/database.h"
#include "records/label_rig.h"
#include "shell/schema_tables.h"

// A station whose OPTIONS.MDB holds the label tables as an installation brings them, with
// helpers to add labels and read the tables back; label jobs are captured.
struct LabelDesignRig : LabelRig {
  LabelDesignRig() {
    Database db;
    EXPECT_TRUE(db.create(path("OPTIONS.MDB")));
    for (const DatabaseDef& d : InstallationDatabases(QDate(2026, 12, 14))) {
      if (d.fileName != "OPTIONS.MDB") continue;
      for (const TableDef& t : d.tables)
        if (t.name == "label_names" || t.name == "labelparams" || t.name == "Eltron2642_DATA")
          EXPECT_TRUE(db.createTable(t.name, t.columns));
    }
  }

  bool exec(const QString& sql, const QVariantList& values = {}) {
    Database db;
    return db.open(path("OPTIONS.MDB")) && db.exec(sql, values);
  }
  // A label name with page settings of the given width and length.
  void label(const QString& name, const QString& width = "800", const QString& length = "400") {
    EXPECT_TRUE(exec("INSERT INTO label_names (Name) VALUES (?)", {name}));
    EXPECT_TRUE(
        exec("INSERT INTO labelparams (Name, formlength, formwidth, SPEED, density, "
             "Direction) VALUES (?, ?, ?, '2', '7', 'T')",
             {name, length, width}));
  }
  // A TEXT or BARCODE row: p1.. (as many as given) and the default text.
  void row(const QString& name, const QString& type, const QStringList& p, const QVariant& data) {
    QStringList columns{"name", "TYPE", "Data"};
    QVariantList values{name, type, data};
    for (int i = 0; i < p.size(); ++i) {
      columns << QString("p%1").arg(i + 1);
      values << p[i];
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << "?";
    EXPECT_TRUE(exec(
        "INSERT INTO Eltron2642_DATA (" + columns.join(',') + ") VALUES (" + marks.join(',') + ")",
        values));
  }
  // Every row of a query, its columns joined by "|" (a null shown as "~").
  QStringList rows(const QString& sql) {
    Database db;
    QStringList out;
    if (!db.open(path("OPTIONS.MDB"))) return out;
    auto q = db.select(sql);
    while (q && q->next()) {
      QStringList cells;
      for (int i = 0; i < q->record().count(); ++i)
        cells << (q->value(i).isNull() ? QString("~") : q->value(i).toString());
      out << cells.join('|');
    }
    return out;
  }
};

// Damages the page of a database file that holds `marker` (a text stored in one of its rows),
// as a disk fault does: rows on the pages before it still read, a read that reaches it fails.
inline void DamagePageHolding(const QString& path, const QByteArray& marker) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray bytes = file.readAll();
  const qsizetype at = bytes.lastIndexOf(marker);
  ASSERT_GT(at, 0) << "no " << marker.constData() << " in " << path.toStdString();
  const int pageSize = (uchar(bytes[16]) << 8 | uchar(bytes[17])) == 1
                           ? 65536
                           : (uchar(bytes[16]) << 8 | uchar(bytes[17]));
  ASSERT_GT(at / pageSize, 0) << "the marker is on the first page, with the schema";
  ASSERT_TRUE(file.seek(at / pageSize * pageSize));
  ASSERT_EQ(file.write(QByteArray(1, char(0xFF))), 1);  // no kind of page the engine knows
}
