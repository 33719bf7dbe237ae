#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "common/test_station.h"
#include "optimizer/drop_racks.h"
#include "platform/printer/raw_print.h"
#include "qt_print.h"

// Racks made for a test: each slot with its part, finish, pieces and length, and the rack's
// settings in every row.
struct SlotRow {
  int bin = 1, slot = 1;
  QString name = "";
  QString finish = "";
  int qty = 0;
  double length = 0;
  double delta = 0;
};

struct RackSpec {
  QString products = "ALL";
  int preference = 1;
  double minSize = 12, maxSize = 288;
};

// A test station with a mill length of 144 in. on every rail, and its racks.
struct Racks {
  TestStation t;
  Station& st = *t.station;

  CapturingPrintSink* labels = nullptr;  // every label job, owned by the station

  Racks() {
    for (int a = 0; a < 4; ++a) st.shell.params.MAT_STOCK_SIZE[a] = 144;
    auto sink = std::make_unique<CapturingPrintSink>();
    labels = sink.get();
    st.records.labelSink = std::move(sink);
  }

  void makeRack(const QString& rack, const std::vector<SlotRow>& rows, const RackSpec& spec = {}) {
    ASSERT_EQ(Create_Bin_Table(st, rack), rack);
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    for (const SlotRow& r : rows)
      ASSERT_TRUE(db.exec("INSERT INTO " + quoteIdentifier(rack) +
                              " (BIN_NUMBER, SLOT, NAME, FINISH, QTY, LENGTH, Delta_Height, "
                              "Acceptable_Products, Preference, Min_Size, Max_Size) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          {r.bin, r.slot, r.name, r.finish, r.qty, r.length, r.delta, spec.products,
                           spec.preference, spec.minSize, spec.maxSize}));
  }

  // The rack's slots in stored order, one text per slot: "bin/slot name finish qty length delta".
  QStringList contents(const QString& rack) {
    Database db;
    openDropBinsDatabase(st, db);
    QStringList out;
    auto q = db.select("SELECT BIN_NUMBER, SLOT, NAME, FINISH, QTY, LENGTH, Delta_Height FROM " +
                       quoteIdentifier(rack) + " ORDER BY rowid");
    while (q && q->next())
      out << QString("%1/%2 %3 %4 %5 %6 %7")
                 .arg(q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                      q->value(3).toString(), q->value(4).toString(), q->value(5).toString(),
                      q->value(6).toString());
    return out;
  }

  void exec(const QString& sql, const QVariantList& values = {}) {
    Database db;
    ASSERT_TRUE(openDropBinsDatabase(st, db));
    ASSERT_TRUE(db.exec(sql, values)) << db.lastError().description.toStdString();
  }

  QVariant scalar(const QString& sql, const QVariantList& values = {}) {
    Database db;
    openDropBinsDatabase(st, db);
    return db.scalar(sql, values);
  }

  // A pusher or two-rail machine (or neither) whose rails start 10 and 12 in. from the saw.
  void setMachine(qint16 pusher, qint16 dual) {
    st.shell.machineRecord.Pusher = pusher;
    st.shell.machineRecord.DUAL = dual;
    st.shell.params.MINDIM = {10, 12, 0, 0};
  }

  DropRail& rail(int r) { return st.optimizer.drops.rail[r]; }
  RailWork& work(int r) { return st.run.rail[r]; }
};

struct RackFixture : ::testing::Test, Racks {};
