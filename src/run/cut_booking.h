#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/db/database.h"
#include "records/booking_result.h"
#include "records/counters.h"
#include "records/report_store.h"

class Station;

// The job a rail's production records are filed under: the list its part was selected from,
// not one a later GO has only opened (its part selection cancelled).
QString Record_Job_Name(const Station& st, int rail);

// The bookkeeping of the production run: every cut piece is booked into the production list
// (QTY_CUT of its cut-list row), the production records and the counters, and at the end of a
// rail's plan the list goes on with the next part or ends.

// One cut as the run books it: the cut-list line of the piece, its record row (when reporting
// is on) and the counters; after the last piece of a pattern also the pattern's counters.
struct CutBooking {
  int rail = 0;
  // The cut-list line: the rail's part, and the piece's length, quantity, finish and bin text
  // as the rail's lists hold them.
  QString part;
  float length = 0;
  qint16 quantity = 0;
  QString finish;
  QString bin;
  // The piece's row in its part table; nothing with reporting off.
  std::optional<ReportRecord> record;
  // The counters: cuts and pieces by the quantity of the pattern's first piece; after the last
  // piece of a pattern also stock lengths, patterns and the mean yield (qty0 x yield).
  qint16 qty0 = 0;
  bool patternEnd = false;
  float yieldFraction = 0;
  // Further counters the cut completes (a notcher pattern's stick, pattern and mean yield),
  // counted with it.
  QList<CounterUpdate> alsoCounted;
};

// The booking of a rail's current piece as its lists hold it, with its row in the part table
// when reporting is on.
CutBooking Piece_Booking(Station& st, int rail);

// Books one cut wholly or not at all: the cut-list rows, the record row and the counters
// commit in one transaction over the list database with the records' databases attached, so
// a crash at any point leaves either all of them or none. When the records cannot be written
// (their databases are missing or damaged) the cut-list rows are still booked on their own
// and the records tried on their own: a failed record never holds the machine. Every part
// that could not be placed is written to the error log.
BookingResult Book_Cut(Station& st, const CutBooking& cut);

// The rows that one cut raises in the list the rail's pieces were selected from (the
// production list when the rail's pieces came from no selection; for pieces of the re-cut
// list the production list's open rows and the re-cut list's rows), written inside the caller's
// transaction on `db` (the open list database). The quantity of pieces becomes a quantity of
// strokes (pieces / GROUP of the rail; build 2 books pieces). With several bins ("\" in the bin
// text) and more than one stroke each bin's first open row takes one; otherwise the first matching
// row takes the whole quantity when it has room, else it is spread over the open matching rows in
// table order, none beyond its QTY. Lengths compare within a small tolerance, texts without regard
// to case. What cannot be placed is logged and not booked. `patternLength` gets the PATTERN_LENGTH
// of the row booked (0 when none).
BookingResult Update_Cutlist_Rows(Station& st, Database& db, const CutBooking& cut,
                                  float& patternLength);

// Books a cut piece into the production list alone, in its own transaction.
void UPDATE_CUTLIST(Station& st, const QString& tmpPART_NAME, float tmpLength, qint16 tmpQuantity,
                    const QString& tmpFinish, const QString& tmpBin, int rail = 0);

// The end of a rail's plan: the server copies of a networked station, then the part
// selection for the rail's next part of the same list, or the end of the list (on build 25
// the end of the re-cut list folds its counts back into the lists and shows the production
// list again). The rail is left at its load step.
void GET_NEXT_PART_TO_CUT(Station& st, int rail);

// Appends the rail's finished pattern to the part's history file (a ".csv" named after the
// part, in the station's data folder); the rail's yield text is recomputed first.
void Update_History(Station& st, int rail);

// True while the selected part, finish and batch still have open rows in the current list.
bool PARTS_LEFT_TO_CUT(Station& st);

// The name of a part's history file: the part without blanks, path separators and leading
// dots, cut to 8 characters, and ".csv".
QString History_File_Name(const QString& part);
