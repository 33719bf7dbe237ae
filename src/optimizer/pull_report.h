#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "cutlists/cutlist_record.h"
#include "optimizer/drop_stock.h"
#include "optimizer/optimize_command.h"

class Station;

// The stock pull reports: before a list is cut, the optimizer runs once for every group of
// its open pieces (one part, one finish, one batch) against the stock racks' contents, or
// the material's mill stock when they hold none, and the loads, yield and stock of each
// group go into SUMMARY of VRO_REPORT.MDB, which the batch summary report then shows.

// The open rows of a list (QTY not yet cut), by batch, part and finish (both descending)
// and length; nothing when the list cannot be read.
std::optional<std::vector<CUTLIST_RECORD>> Pull_Report_Rows(Station& st, const QString& TblName);

// One group of the report: a run of consecutive rows of one part, finish and batch, with
// its pieces (the rows that still have pieces to cut).
struct PullGroup {
  QString name, finish, batch;
  std::vector<PieceRecord> pieces;
};
std::vector<PullGroup> Pull_Groups(const std::vector<CUTLIST_RECORD>& rows);

// The sticks to pull for a run of the plan on the optimizer's stock length `runLength`
// (inches, usable): the length of the rack slot that stock entry came from, as the racks hold
// it; a length no entry gives is shown in the display unit.
QString Pull_Stick_Length(Station& st, const QString& runLength,
                          const std::vector<StockStick>& sticks);

// Stock texts: the stock part of lenfit.stk, "count\" then length, quantity, value and kerf
// of each entry. The number of entries of one (0 for an empty or unreadable text).
int Stock_Text_Count(const QString& stockText);
// The mill stock of axis 0 as one entry: length less trim, kerf with the offset.
QString Mill_Stock_Text(Station& st);
// The drops of the other racks joined to the stock racks' entries: the counts added, the
// drops' entries first.
QString Merge_Stock_Texts(const QString& drops, const QString& racks);
// lenfit.stk of one group: multiples 1, the stock text, the distinct lengths (inches).
QString Pull_Stock_File(Station& st, const QString& stockText,
                        const std::vector<UniqueRecord>& uniques);

// The progress window's caption while a group is optimized.
QString Pull_Progress_Caption(const PullGroup& group);

// The mean of the pattern yields of lenfit.yld (fractions, one line per pattern); nothing
// when the file holds no yield.
std::optional<double> Mean_Pattern_Yield(const QStringList& lines);

// The lines of lenfit.cut (the count line first, each line followed by character 250)
// turned into runs of patterns cut from one stock length: each entry is the run's summed
// repeat count, "\", the stock length, "\" and character 250. A result with no pattern
// gives the one entry 0 at 0. `count` is the number of entries.
void SUM_STOCK_RUNS(QString& text, int& count);

// One row of SUMMARY as the pull reports write it.
struct PullSummaryRow {
  QString name, finish;
  QVariant loads;  // null when the result could not be read
  QString drops;   // the batch, "STOCK ONLY" or "DROPS USED"
  QString yield;   // "95.3%"
  QString strTemp;
  QString sticks;
};
// Replaces SUMMARY with the rows in one transaction (a failure leaves the table as it
// was). A DROPS text longer than the column is left out of its row.
bool Write_Pull_Summary(Station& st, const QList<PullSummaryRow>& rows);

// The pull report of the part selection: one row per group, the group's plan read into
// rail 0's plan table, then the summary and the plan ("CUTLIST BY LINE") shown in turn.
void PRINT_PULL_REPORT(Station& st, const QString& TblName);
// The pull report of the list manager: the drops of the other racks are stock too, and the
// rows say which groups take stock only and, for the others, how many sticks of each
// length to pull; the summary alone is shown.
void PRINT_PULL_REPORT2(Station& st, const QString& TblName);
