#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

#include "platform/db/database.h"
#include "records/booking_result.h"

class Station;

// The production counters of VRORPT.MDB: one row each in CURRENT and TOTAL. On a machine
// without DUAL rail 1 counts into both rows (CURRENT since its reset, TOTAL since its own)
// and rail 2 into TOTAL only; on a DUAL machine they are per-rail rows, rail 1 CURRENT and
// rail 2 TOTAL.

// Report_Index of Update_REPORT_DATA.
namespace counter {
inline constexpr qint16 Pieces = 1;
inline constexpr qint16 Cuts = 2;
inline constexpr qint16 Patterns = 3;
inline constexpr qint16 Flips = 4;  // flips or notches
inline constexpr qint16 MeanYield = 5;
inline constexpr qint16 Sticks = 6;  // stock lengths, the divisor of the mean yield
}  // namespace counter

// The first number of each rail's quantity list on the production screen, which the mean
// yield reads: the stock lengths the yield was sent for. Nothing where the list is empty.
struct RailQuantities {
  std::array<std::optional<double>, 2> firstQty;
};

struct CounterUpdate {
  float Report_DATA = 0;
  qint16 Report_Index = 0;  // counter:: above; any other value only dates the row
  qint16 Rail_index = 0;
  RailQuantities quantities;  // read by counter::MeanYield only
};

// Applies one update inside a caller's connection (and transaction) to the counter database
// reached under `schema` (empty: the connection's own database). A counter table without a
// row fails with 3021.
BookingResult Write_Counter_Update(Station& st, Database& db, const QString& schema,
                                   const CounterUpdate& update);

// Adds to one counter of VRORPT.MDB in the program folder, in one transaction over its rows.
// Never shows a message: a missing database, table or row is logged and changes nothing;
// false then.
bool Update_REPORT_DATA(Station& st, float Report_DATA, qint16 Report_Index, qint16 Rail_index,
                        const RailQuantities& quantities = {});

// The updates of one event (a cut and its piece, a stock length and its yield) in one
// transaction, in order: all of them or none, so a program killed between two of them leaves
// no counter ahead of the others.
bool Update_REPORT_DATA(Station& st, const QList<CounterUpdate>& updates);
