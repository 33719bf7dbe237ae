#include "run/cut_booking.h"

#include <cmath>

#include "cutlists/cutlist_store.h"
#include "cutlists/recuts.h"
#include "optimizer/plan_tables.h"
#include "records/booking.h"
#include "records/counters.h"
#include "records/server_sync.h"
#include "run/production_screen.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/screen_names.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/text.h"
#include "services/vromsg.h"

namespace {

// Lengths of a list row and of a rail's list are the same piece within this.
constexpr double kLengthTolerance = 0.001;

// The rail's lists hold a length as a single's text of seven digits: from 10,000 on (ten
// metres in millimetres) that text has fewer than three decimals, and a row's length is the
// piece's within half its last digit.
double lengthTolerance(float length) {
  const double size = std::fabs(double(length));
  if (!(size >= 10000) || !std::isfinite(size)) return kLengthTolerance;
  return kLengthTolerance + 0.5 * std::pow(10.0, std::floor(std::log10(size)) - 6);
}
// The most rows one booking spreads its quantity over.
constexpr int kMaxSpreadRows = 301;

const QString kBinSeparator = QStringLiteral("\\");

struct MatchingRow {
  qint64 rowid = 0;
  int qty = 0;
  int qtyCut = 0;
  float patternLength = 0;
  int room() const { return qty - qtyCut; }
};

QString criterionText(const QString& part, const QString& finish, float length,
                      const QString& bin) {
  return "Name='" + part + "' AND Finish='" + finish + "' AND LENGTH=" + SingleText(length) +
         " AND BIN_INFO='" + bin + "'";
}

// The rows of the list that match the piece, in table order, those of `batch` (when given)
// ahead of the others; nothing when they cannot be read. A row without a batch is batch 0,
// as GO shows it.
std::optional<QList<MatchingRow>> matchingRows(Database& db, const QString& table,
                                               const QString& part, const QString& finish,
                                               float length, const QString& bin,
                                               const QString& batch = {}) {
  const bool byBatch = !batch.isEmpty() && db.hasColumn(table, QStringLiteral("BATCH"));
  auto q = db.select(QStringLiteral("SELECT rowid, QTY, QTY_CUT, PATTERN_LENGTH%2 FROM %1 "
                                    "WHERE NAME = ? AND FINISH = ? AND ABS(LENGTH - ?) < ? AND "
                                    "BIN_INFO = ? ORDER BY rowid")
                         .arg(quoteIdentifier(table), byBatch ? QStringLiteral(", BATCH") : ""),
                     {part, finish, double(length), lengthTolerance(length), bin});
  if (!q) return std::nullopt;
  QList<MatchingRow> rows, others;
  while (q->next()) {
    const MatchingRow row{q->value(0).toLongLong(), q->value(1).toInt(), q->value(2).toInt(),
                          q->value(3).toFloat()};
    QString rowBatch = byBatch ? q->value(4).toString() : QString();
    if (rowBatch.isEmpty()) rowBatch = QStringLiteral("0");
    (!byBatch || rowBatch == batch ? rows : others) << row;
  }
  return rows << others;
}

bool raise(Database& db, const QString& table, qint64 rowid, int by) {
  return db.exec(QStringLiteral("UPDATE %1 SET QTY_CUT = QTY_CUT + ? WHERE rowid = ?")
                     .arg(quoteIdentifier(table)),
                 {by, rowid});
}

BookingResult listFailure(Database& db, const QString& criterion) {
  return BookingResult::Failed(BookingStage::Caller, db.lastError(),
                               QStringLiteral("UNABLE TO UPDATE CUTLIST - ") + criterion);
}

// A piece the saw has cut but its list could not take (a full disk, the list database held
// or damaged): its row stays open and would be offered again, so the operator is told, with
// the file, besides the error log, which a full disk may refuse as well.
void tellNotBooked(Station& st, const QString& path, const QString& list, const CutBooking& cut,
                   const DbError& error) {
  MsgBox(st.dialogs(),
         QStringLiteral("THE CUT OF ") + cut.part + ' ' + SingleText(cut.length) + ' ' +
             cut.finish + QStringLiteral(" COULD NOT BE BOOKED IN THE LIST ") + list + " (" + path +
             "):\n" + error.description + QStringLiteral("\nITS PIECE IS STILL OPEN IN THE LIST."),
         msgbox::OkOnly | msgbox::Exclamation, QStringLiteral("CUTLIST NOT BOOKED"));
}

void notPlaced(Station& st, const QString& what) {
  DEBUG_MSG(st, what);
  Write_Error_Log(st, what);
}

// The quantity of strokes a cut of `pieces` books: pieces / GROUP, rounded as the counters
// round; nothing while the rail has no GROUP.
std::optional<int> strokes(Station& st, int rail, int pieces) {
  if (st.shell.machineRecord.Mfg_Number == Build::Site2) return pieces;
  const qint16 group = st.optimizer.GROUP[size_t(qBound(0, rail, 3))];
  if (group == 0) return std::nullopt;
  return RoundHalfEven(double(pieces) / group + 0.1);
}

RailQuantities railQuantities(const Station& st) {
  RailQuantities q;
  for (int r : {0, 1}) {
    const RailList& l = st.run.rail[size_t(r)].lst_Qty;
    if (!l.isEmpty()) q.firstQty[size_t(r)] = Val(l.first());
  }
  return q;
}

QList<CounterUpdate> counterUpdates(const Station& st, const CutBooking& cut) {
  const float qty0 = cut.qty0;
  const qint16 rail = qint16(cut.rail);
  QList<CounterUpdate> updates{{qty0, counter::Cuts, rail, {}}, {qty0, counter::Pieces, rail, {}}};
  if (cut.patternEnd)
    updates << CounterUpdate{qty0, counter::Sticks, rail, {}}
            << CounterUpdate{qty0, counter::Patterns, rail, {}}
            << CounterUpdate{qty0 * cut.yieldFraction, counter::MeanYield, rail,
                             railQuantities(st)};
  return updates << cut.alsoCounted;
}

// The list a rail's cuts go into: the one its pieces were selected from, else the
// production list.
QString bookingList(const Station& st, int rail) {
  const QString& planned = st.run.rail[size_t(qBound(0, rail, 1))].planList;
  return planned.isEmpty() ? st.cutlists.PRODUCTION_LIST : planned;
}

bool openProductionList(Station& st, int rail, Database& db) {
  if (bookingList(st, rail).isEmpty() &&
      st.run.rail[size_t(qBound(0, rail, 1))].planRecuts.isEmpty())
    return false;
  return db.open(cutlistDatabasePath(st));
}

}  // namespace

QString Record_Job_Name(const Station& st, int rail) {
  const QString& planned = st.run.rail[size_t(qBound(0, rail, 1))].planJob;
  return planned.isEmpty() ? st.cutlists.JOB_NAME : planned;
}

namespace {

// The rows of `table` that take the cut's strokes. With `report` clear nothing that is not placed
// is logged or shown (the re-cut list then books the piece, and says so itself when it cannot).
BookingResult bookRows(Station& st, Database& db, const QString& table, const CutBooking& cut,
                       int quantity, bool report, float& patternLength) {
  const QString& batch = st.run.rail[size_t(qBound(0, cut.rail, 1))].planBatch;
  // Several bins, one stroke each: each bin's first open row takes its piece.
  if (quantity != 1 && cut.bin.contains(kBinSeparator)) {
    for (int i = 1; i <= quantity; ++i) {
      const QString bin = BinElement(cut.bin, i);
      const QString criterion = criterionText(cut.part, cut.finish, cut.length, bin);
      const auto rows = matchingRows(db, table, cut.part, cut.finish, cut.length, bin, batch);
      if (!rows) return listFailure(db, criterion);
      bool done = false;
      for (const MatchingRow& row : *rows) {
        if (row.room() <= 0) continue;
        if (!raise(db, table, row.rowid, 1)) return listFailure(db, criterion);
        patternLength = row.patternLength;
        done = true;
        break;
      }
      if (!done && report)
        notPlaced(st, "Unable to update multiple cutlist - " + cut.bin + "--" + criterion);
    }
    return {};
  }

  const QString criterion = criterionText(cut.part, cut.finish, cut.length, cut.bin);
  const auto rows = matchingRows(db, table, cut.part, cut.finish, cut.length, cut.bin, batch);
  if (!rows) return listFailure(db, criterion);
  if (rows->isEmpty()) {
    if (report) {
      st.run.StatusBar = QStringLiteral("Unable to update cutlist");
      notPlaced(st, "Unable to update cutlist - Table- " + table + " Criteria " + criterion);
    }
    return {};
  }
  patternLength = rows->first().patternLength;
  int left = quantity;
  if (rows->first().room() >= left) {
    if (!raise(db, table, rows->first().rowid, left)) return listFailure(db, criterion);
    return {};
  }
  // Only the rows that take a share count: complete rows ahead of the open ones (a long list
  // of one piece size, bin and part) left every piece after the 301st row unbooked.
  int spread = 0;
  for (const MatchingRow& row : *rows) {
    if (left <= 0) break;
    const int share = qMin(row.room(), left);
    if (share <= 0) continue;
    if (++spread > kMaxSpreadRows) break;
    if (!raise(db, table, row.rowid, share)) return listFailure(db, criterion);
    left -= share;
  }
  if (left > 0 && report)
    notPlaced(
        st, "Unable to update cutlist - " + QString::number(left) + " not placed -- " + criterion);
  return {};
}

}  // namespace

BookingResult Update_Cutlist_Rows(Station& st, Database& db, const CutBooking& cut,
                                  float& patternLength) {
  patternLength = 0;
  const QString table = bookingList(st, cut.rail);
  const QString& recuts = st.run.rail[size_t(qBound(0, cut.rail, 1))].planRecuts;
  const std::optional<int> quantity = strokes(st, cut.rail, cut.quantity);
  if (!quantity) {
    notPlaced(st, "Unable to update cutlist - no stock multiple for rail " +
                      QString::number(cut.rail + 1) + " -- " +
                      criterionText(cut.part, cut.finish, cut.length, cut.bin));
    return {};
  }
  if (*quantity <= 0) return {};

  // A re-cut piece: the production list takes it where its row is still open (an order
  // selected again before it was cut), and the re-cut list's row always, so that the piece is
  // not offered again and the fold-back at the list's end carries the count it was cut to.
  // A production list deleted since has no row of the piece: the re-cut list alone takes it.
  if (!table.isEmpty() && (recuts.isEmpty() || db.tableExists(table))) {
    const BookingResult r =
        bookRows(st, db, table, cut, *quantity, recuts.isEmpty(), patternLength);
    if (!r.written() || recuts.isEmpty() || recuts == table) return r;
  }
  float recutLength = 0;
  const BookingResult r = bookRows(st, db, recuts, cut, *quantity, true, recutLength);
  if (table.isEmpty()) patternLength = recutLength;
  return r;
}

BookingResult Book_Cut(Station& st, const CutBooking& cut) {
  const QList<CounterUpdate> updates = counterUpdates(st, cut);
  std::optional<ReportRecord> record = cut.record;
  Database list;
  const bool listOpen = openProductionList(st, cut.rail, list);
  if (!listOpen)
    notPlaced(st, "Unable to update cutlist - no production list -- " +
                      criterionText(cut.part, cut.finish, cut.length, cut.bin));

  if (listOpen) {
    // The usual case: the list rows, the record and the counters as one.
    BookingResult whole = Run_Booking(st, list, [&](RecordsAttachment& records) {
      float patternLength = 0;
      BookingResult r = Update_Cutlist_Rows(st, list, cut, patternLength);
      if (!r.written()) return r;
      if (record) {
        record->PATTERN_LENGTH = patternLength;
        r = records.ADD_REPORT_DATA(*record);
        if (!r.written()) return r;
      }
      for (const CounterUpdate& u : updates) {
        r = records.Update_REPORT_DATA(u);
        if (!r.written()) return r;
      }
      return r;
    });
    if (whole.written()) return whole;
  }

  // The records could not be booked with the list: each part is booked on its own, so that
  // what can be kept is kept.
  BookingResult result;
  if (listOpen) {
    float patternLength = 0;
    result = Write_In_Transaction(list, BookingStage::Caller, [&] {
      return Update_Cutlist_Rows(st, list, cut, patternLength);
    });
    if (!result.written()) {
      Write_Error_Log(st, "CUTLIST NOT BOOKED -- " + result.row);
      const QString table = bookingList(st, cut.rail);
      tellNotBooked(
          st, list.path(),
          table.isEmpty() ? st.run.rail[size_t(qBound(0, cut.rail, 1))].planRecuts : table, cut,
          result.error);
    }
    if (record) record->PATTERN_LENGTH = patternLength;
  }
  if (record) {
    const BookingResult r = ADD_REPORT_DATA(st, *record);
    if (result.written()) result = r;
  }
  if (!Update_REPORT_DATA(st, updates) && result.written())
    result = BookingResult::Failed(BookingStage::Counters, {9999, "counter not written"});
  return result;
}

void UPDATE_CUTLIST(Station& st, const QString& tmpPART_NAME, float tmpLength, qint16 tmpQuantity,
                    const QString& tmpFinish, const QString& tmpBin, int rail) {
  Database list;
  if (!openProductionList(st, rail, list)) return;
  CutBooking cut;
  cut.rail = rail;
  cut.part = tmpPART_NAME;
  cut.length = tmpLength;
  cut.quantity = tmpQuantity;
  cut.finish = tmpFinish;
  cut.bin = tmpBin;
  float patternLength = 0;
  const BookingResult r = Write_In_Transaction(list, BookingStage::Caller, [&] {
    return Update_Cutlist_Rows(st, list, cut, patternLength);
  });
  if (!r.written())
    Write_Error_Log(st, QString::number(r.error.number) + "_" + r.error.description + " " + r.row);
}

void GET_NEXT_PART_TO_CUT(Station& st, int rail) {
  st.optimizer.MATERIAL_AXIS = qint16(rail);
  RailWork& w = st.run.rail[size_t(rail)];
  // Before the part selection can bring the next plan: this one is cut.
  w.planDone = true;
  const MACHINE_RECORD& m = st.shell.machineRecord;
  const bool piecesShown = Val(w.LST_OPT.selected()) != 0;

  if (piecesShown) {
    // The part table the rail's records went into carries the finish of its pieces; a list
    // run on its own patterns sets no plan finish.
    QString finish = w.lst_FINISH.selected();
    if (finish.isEmpty()) finish = w.lst_FINISH.first();
    if (finish.isEmpty()) finish = st.optimizer.drops.PLAN_FINISH;
    Server_Copies_At_List_End(st, st.cutlists.CURRENT_LIST,
                              st.shell.params.CUR_PART_NAME[size_t(rail)], finish);
  }

  st.run.RAIL_STEP[size_t(rail)] = STEP_LOAD;
  if (st.cutlists.LIST_COMPLETED == 0 && piecesShown) {
    Delay(st.clock(), 0.02);
    Open_Screen(st, screen::kPartSelection);
    Delay(st.clock(), 0.02);
    return;
  }
  // The end of a re-cut list: its counts go back into the lists the pieces came from, and
  // the production list is shown again for its next part.
  if (m.Mfg_Number == Build::Site25 && Is_Recut_List(st.cutlists.CURRENT_LIST)) {
    INTEGRATE_RECUTS(st);
    if (!st.cutlists.PRODUCTION_LIST.isEmpty()) {
      RETURN_TO_CURRENT_TABLE(st, st.cutlists.PRODUCTION_LIST);
      return;
    }
  }
  if (m.Mfg_Number != Build::Site25 && m.DUAL == 0) {
    MsgBox(st.dialogs(), QStringLiteral("LIST COMPLETED"), msgbox::OkOnly);
    // A demonstration of the operator's run starts over from the list menu.
    if (st.run.DEMO_MANUAL_RUN != 0) {
      st.run.CLEAR_LISTS();
      Cutlist_Menu_Click(st);
    }
    return;
  }
  Open_Screen(st, screen::kListManager);
}

QString History_File_Name(const QString& part) {
  QString name = part;
  name.remove(' ');
  name.remove('/');
  name.remove('\\');
  while (name.startsWith('.')) name.remove(0, 1);
  return name.left(8) + QStringLiteral(".csv");
}

void Update_History(Station& st, int rail) {
  RailWork& w = st.run.rail[size_t(rail)];
  const Parameters& p = st.shell.params;
  const auto drop = StrictDouble(w.txtDROP.text().trimmed());
  if (!drop) {
    Write_Error_Log(st, "Update_History: the drop is not a number -- " + w.txtDROP.text());
    return;
  }
  QStringList lengths;
  double sum = 0;
  for (const QString& piece : w.LST_OPT.items) {
    lengths << piece;
    sum += Val(piece);
  }
  if (*drop > 20) {
    lengths << w.txtDROP.text();
    sum += *drop;
    // The pieces and the drop are in the display unit, the mill length and trim in inches.
    const double usable =
        (double(p.MAT_STOCK_SIZE[size_t(rail)]) - p.MAT_TRIM[size_t(rail)]) * p.unitFactor();
    if (usable != 0) w.txtYIELD = Format(sum / usable * 100, QStringLiteral("00.0")) + '%';
  }
  const int count = int(lengths.size());
  while (lengths.size() < 17) lengths << QString();

  // Numbers as a print statement writes them, without the blank that follows.
  const auto number = [](double v) { return PrintForm(v).chopped(1); };
  QStringList values{p.CUR_PART_NAME[size_t(rail)],
                     w.lst_FINISH.first(),
                     w.txtYIELD,
                     number(p.MAT_STOCK_SIZE[size_t(rail)]),
                     w.lst_Qty.first(),
                     number(p.MAT_TRIM[size_t(rail)]),
                     number(p.MAT_SAW_KERF[size_t(rail)]),
                     w.txtDROP.text(),
                     number(count)};
  values << lengths;
  QString line;
  for (const QString& v : values) line += v + ',';
  line += QStringLiteral(",\r\n");
  const QString path = st.files.path(History_File_Name(p.CUR_PART_NAME[size_t(rail)]));
  if (!appendFileWhole(path, toCp1252(line)))
    Write_Error_Log(st, "Update_History: cannot write " + path);
}

bool PARTS_LEFT_TO_CUT(Station& st) {
  Database db;
  if (!db.open(st.files.path(QStringLiteral("Cutlist.mdb")))) return false;
  const QString list = st.cutlists.CURRENT_LIST;
  if (list.isEmpty() || !db.tableExists(list)) return false;
  auto q = db.select(
      QStringLiteral("SELECT 1 FROM %1 WHERE NAME = ? AND FINISH = ? AND "
                     "CAST(BATCH AS TEXT) = ? AND QTY <> QTY_CUT LIMIT 1")
          .arg(quoteIdentifier(list)),
      {st.shell.params.CUR_PART_NAME[0], st.cutlists.CUR_FINISH, st.cutlists.CUR_BATCH.trimmed()});
  return q && q->next();
}

CutBooking Piece_Booking(Station& st, int rail) {
  const RailWork& w = st.run.rail[size_t(rail)];
  CutBooking cut;
  cut.rail = rail;
  cut.part = st.shell.params.CUR_PART_NAME[size_t(rail)];
  cut.length = float(Val(w.LST_OPT.selected()));
  cut.quantity = qint16(Val(w.lst_Qty.selected()));
  cut.finish = w.lst_FINISH.selected();
  cut.bin = w.lst_Tag_ID.selected();
  cut.qty0 = qint16(Val(w.lst_Qty.first()));
  if (st.shell.params.ENABLE_REPORTING != 0) {
    ReportRecord r;
    r.JOB_NAME = Record_Job_Name(st, rail);
    r.NAME = cut.part;
    r.FINISH = cut.finish;
    r.QTY = cut.quantity;
    r.LENGTH = cut.length;
    r.BIN_INFO = cut.bin;
    r.ORDER = w.lst_ORDER.selected();
    r.PATTERN = qint16(Val(w.Text9));
    r.YIELD = w.txtYIELD;
    r.DROP = w.txtDROP.text();
    r.BATCH = 0;
    cut.record = r;
  }
  return cut;
}
