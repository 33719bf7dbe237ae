/*
 * Adds production figures to the counter rows of VRORPT.MDB and keeps the running mean yield.
 * Write_Counter_Update picks the tables by rail and machine type and has Update_Row change the
 * first row of each; it opens no transaction itself, so its caller must hold one.
 * Update_REPORT_DATA supplies that, with a connection of its own and a second attempt through
 * Book_Twice.
 */
#include "records/counters.h"

#include "platform/db/station_db.h"
#include "records/booking.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

const QString kCurrent = QStringLiteral("CURRENT");
const QString kTotal = QStringLiteral("TOTAL");

// Empty for MeanYield, which Update_Row computes, and for an unknown index, which then only dates
// the row.
QString Column_Of(qint16 index) {
  switch (index) {
    case counter::Pieces:
      return QStringLiteral("PIECES");
    case counter::Cuts:
      return QStringLiteral("CUTS");
    case counter::Patterns:
      return QStringLiteral("PATTERNS");
    case counter::Flips:
      return QStringLiteral("FLIPS");
    case counter::Sticks:
      return QStringLiteral("NO_STICKS");
    default:
      return {};
  }
}

QString Update_Text(const QString& table, const CounterUpdate& u) {
  return table + ": Report_Index=" + QString::number(u.Report_Index) +
         ", Report_DATA=" + QString::number(u.Report_DATA) +
         ", Rail_index=" + QString::number(u.Rail_index);
}

BookingResult Update_Row(Station& st, Database& db, const QString& schema, const QString& table,
                         const CounterUpdate& u) {
  const QString row = Update_Text(table, u);
  const auto failed = [&](const DbError& e) {
    return BookingResult::Failed(BookingStage::Counters, e, row);
  };
  const QString qualified = qualifiedTable(schema, table);
  auto q = db.select(QStringLiteral("SELECT rowid, NO_STICKS, YIELD FROM %1 ORDER BY rowid LIMIT 1")
                         .arg(qualified));
  if (!q) return failed(db.lastError());
  // A missing row is a failure and is not inserted, so the whole event is rolled back.
  if (!q->next())
    return failed({dberr::NoCurrentRecord, QStringLiteral("No current record in %1.").arg(table)});
  const qint64 rowid = q->value(0).toLongLong();
  double sticks = q->value(1).toDouble();
  const double yield = q->value(2).toDouble();
  q.reset();

  QStringList sets{QStringLiteral("\"DATE\" = ?")};
  QVariantList values{toDbDateTime(st.clock().now().date(), QTime(0, 0))};
  if (const QString column = Column_Of(u.Report_Index); !column.isEmpty()) {
    // In SQL null plus a number stays null, so coalesce lets an empty counter start from 0.
    sets << quoteIdentifier(column) + " = coalesce(" + quoteIdentifier(column) + ", 0) + ?";
    values << double(u.Report_DATA);
  } else if (u.Report_Index == counter::MeanYield) {
    // The count is the divisor below, so zero becomes 1 and is stored too, which keeps the row and
    // its yield in step.
    if (sticks <= 0) {
      sticks = 1;
      sets << QStringLiteral("NO_STICKS = ?");
      values << sticks;
    }
    const bool dual = st.shell.machineRecord.DUAL != 0;
    // On a DUAL machine TOTAL is the row of rail 2 and takes the second quantity.
    const auto q_ = u.quantities.firstQty[dual && table == kTotal ? 1 : 0];
    if (q_) {
      sets << QStringLiteral("YIELD = ?");
      // Weighted mean over the sticks, which must already include the new ones: with 10 sticks, 2
      // of them new, an old yield of 80 and Report_DATA 180 for the two together, (180 + (10 - 2)
      // * 80) / 10 = 82.
      values << (u.Report_DATA + (sticks - *q_) * yield) / sticks;
    } else {
      Write_Error_Log(st, "Update_REPORT_DATA - no quantity for the yield -- " + row);
    }
  }
  values << rowid;
  if (!db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(qualified, sets.join(", ")),
               values)) {
    return failed(db.lastError());
  }
  return {};
}

}  // namespace

BookingResult Write_Counter_Update(Station& st, Database& db, const QString& schema,
                                   const CounterUpdate& update) {
  QStringList tables;
  if (update.Rail_index != 0)
    tables << kTotal;
  else if (st.shell.machineRecord.DUAL != 0)
    tables << kCurrent;
  else
    tables << kCurrent << kTotal;
  for (const QString& table : tables) {
    const BookingResult r = Update_Row(st, db, schema, table, update);
    // Stops at the first failure; a CURRENT row already changed is undone by the caller's
    // rollback.
    if (!r.written()) return r;
  }
  return {};
}

bool Update_REPORT_DATA(Station& st, float Report_DATA, qint16 Report_Index, qint16 Rail_index,
                        const RailQuantities& quantities) {
  return Update_REPORT_DATA(st, {{Report_DATA, Report_Index, Rail_index, quantities}});
}

bool Update_REPORT_DATA(Station& st, const QList<CounterUpdate>& updates) {
  const BookingResult result =
      Book_Twice(st, QStringLiteral("Update_REPORT_DATA"), [&]() -> BookingResult {
        Database db;
        if (!openStationDatabase(db, st, QStringLiteral("VRORPT.MDB")))
          return BookingResult::Failed(BookingStage::Counters, db.lastError(), "VRORPT.MDB");
        return Write_In_Transaction(db, BookingStage::Counters, [&] {
          for (const CounterUpdate& update : updates) {
            const BookingResult r = Write_Counter_Update(st, db, {}, update);
            if (!r.written()) return r;
          }
          return BookingResult{};
        });
      });
  return result.written();
}
