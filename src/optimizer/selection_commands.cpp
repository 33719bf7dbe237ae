#include "optimizer/selection_commands.h"

#include <QDateTime>
#include <memory>

#include "cutlists/cutlist_go.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/recuts.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "platform/printer/raw_print.h"
#include "records/label_customer.h"
#include "records/label_print.h"
#include "records/tags.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

// A build 10 order of up to six characters is looked for in every list at once.
bool searchAllListsFirst(Station& st, const QString& order) {
  return st.shell.machineRecord.Mfg_Number == Build::Site10 && order.size() <= 6;
}

// GO over RECUTS, through the cut-list screen when it is there so that it shows RECUTS.
void goOverRecuts(Station& st) {
  const QString recuts = QStringLiteral("RECUTS");
  if (auto* screen = qobject_cast<frmCUTLIST*>(st.cutlists.cutlistScreen.data())) {
    screen->bindList(recuts);
    screen->NGO_Click();
  } else {
    NGO(st, recuts);
  }
}

// Passes label jobs on to the station's printer and notes whether one was refused, so
// that the tag printing can stop at the first tag that did not print.
class WatchedSink : public RawPrintSink {
 public:
  explicit WatchedSink(RawPrintSink& inner) : inner_(inner) {}
  QString send(const RawPrintJob& job) override {
    const QString refused = inner_.send(job);
    if (!refused.isEmpty()) failed = true;
    return refused;
  }
  bool failed = false;

 private:
  RawPrintSink& inner_;
};

// Installs a WatchedSink in front of the station's label sink for its lifetime.
class WatchLabels {
 public:
  explicit WatchLabels(Station& st) : st_(st), own_(std::move(st.records.labelSink)) {
    auto watched = std::make_unique<WatchedSink>(own_ ? *own_ : Settings_Label_Sink(st));
    sink_ = watched.get();
    st.records.labelSink = std::move(watched);
  }
  ~WatchLabels() { st_.records.labelSink = std::move(own_); }
  bool failed() const { return sink_->failed; }

 private:
  Station& st_;
  std::unique_ptr<RawPrintSink> own_;
  WatchedSink* sink_ = nullptr;
};

// The open rows of the list in work in GO's order.
std::vector<CUTLIST_RECORD> openRows(Station& st) {
  const QString list = st.cutlists.CURRENT_LIST;
  Database db;
  if (!openCutlistDatabase(st, db) || !db.tableExists(list)) return {};
  std::vector<CUTLIST_RECORD> rows =
      readCutlistRows(db, list, openRowsSource(st.shell.machineRecord.Mfg_Number, list).orderBy);
  if (rows.empty()) rows = readCutlistRows(db, list, fallbackSource().orderBy);
  std::erase_if(rows, [](const CUTLIST_RECORD& r) { return r.QTY_CUT >= r.QTY; });
  return rows;
}

void printTag(Station& st, const CUTLIST_RECORD& r, const QString& port) {
  const qint16 build = st.shell.machineRecord.Mfg_Number;
  const QString length = SingleText(r.LENGTH);
  if (st.shell.machineRecord.WND_LIST_MODE != 0 || st.files.exists(QStringLiteral("MELDAR.txt")) ||
      build == Build::Site22) {
    if (build == Build::Site4)
      Print_Corvin(st, r.ORDER, r.BIN_INFO, r.REMARKS, length);
    else
      PrintZebraTag(st, r.NAME, r.ORDER, length, r.BIN_INFO, r.REMARKS, r.FINISH,
                    QString::number(r.PATTERN), r.QTY, 0);
    return;
  }
  const QString data =
      PieceLabelFields{r.NAME,  QString::number(r.QTY), r.REMARKS, r.ORDER, r.BIN_INFO, length,
                       r.FINISH}
          .record();
  PrintKXLabel(st, data, port);
}

QString lastBatchPath(Station& st) {
  return st.files.path(QStringLiteral("Last_batch.txt"));
}

void writeLastBatch(Station& st, const QString& batch) {
  if (!writeFileAtomic(lastBatchPath(st), toCp1252(batch + QStringLiteral("\r\n"))))
    Write_Error_Log(st, QStringLiteral("Batch_Check: Last_batch.txt could not be written"));
}

// True when no row of the batch is left to cut in the list in work; nothing when the list
// cannot be read.
std::optional<bool> batchDone(Station& st, const QString& batch) {
  Database db;
  if (!openCutlistDatabase(st, db)) return std::nullopt;
  // The batch is bound, so a list that keeps it as a number compares it as one.
  const QVariant open =
      db.scalar(QStringLiteral("SELECT 1 FROM ") + quoteIdentifier(st.cutlists.CURRENT_LIST) +
                    QStringLiteral(" WHERE BATCH = ? AND QTY <> QTY_CUT LIMIT 1"),
                {batch});
  if (open.isNull() && db.lastError().number != 0) {
    Write_Error_Log(st, QStringLiteral("Batch_Check: ") + db.lastError().description);
    return std::nullopt;
  }
  return open.isNull();
}

void logBatch(Station& st, const QString& batch) {
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("OPTIONS.MDB")) ||
      !db.tableExists(QStringLiteral("BATCH_LOG"))) {
    Write_Error_Log(st, QStringLiteral("Batch_Check: BATCH_LOG -- ") + db.lastError().description);
    return;
  }
  if (!db.scalar(QStringLiteral("SELECT 1 FROM BATCH_LOG WHERE BATCH = ? LIMIT 1"), {batch})
           .isNull())
    return;
  const QDateTime now = st.clock().now();
  if (!db.exec(QStringLiteral("INSERT INTO BATCH_LOG (BATCH, xDATE, xTIME) VALUES (?, ?, ?)"),
               {batch, toDbDateTime(now), now.toString(QStringLiteral("HHmm"))}))
    Write_Error_Log(st, QStringLiteral("Batch_Check: BATCH_LOG -- ") + db.lastError().description);
}

}  // namespace

bool Select_Order(Station& st, const QString& order, bool useDrops) {
  // Nothing keyed in: nothing is looked for, on every build (an empty entry would match
  // every row of a list). ENTER on the untouched keypad hands over the blank it shows.
  if (order.trimmed().isEmpty()) return false;
  std::optional<QString> source;
  if (!searchAllListsFirst(st, order)) {
    RunState& run = st.run;
    const int rail = st.optimizer.MATERIAL_AXIS == 0 ? 0 : 1;
    run.rail[rail].clearPieceLists();
    if (run.BOTH_RAILS != 0) run.rail[1 - rail].clearPieceLists();
    st.optimizer.USE_DROPS = useDrops;
    // The list in work first; while that is RECUTS itself the order is found in the lists
    // it came from, since RECUTS is emptied before the copy.
    source = Find_Order_List(st, order, st.cutlists.CURRENT_LIST);
  } else {
    source = Find_Order_List(st, order, QString());
  }
  if (!source) {
    MsgBox(st.dialogs(), QStringLiteral("Unable to locate order ") + order);
    return false;
  }
  if (!Copy_Order_To_Recuts(st, *source, order)) return false;
  goOverRecuts(st);
  return true;
}

bool Tags_Button_Prints_Pull_Report(Station& st) {
  const qint16 build = st.shell.machineRecord.Mfg_Number;
  return build == Build::Site2 || build == Build::Site10 || build == Build::Site100;
}

void PRINT_TAGS(Station& st) {
  if (Tags_Button_Prints_Pull_Report(st)) return;  // those builds print the pull report
  const PartSelectionFill& s = st.cutlists.partSelection;
  const QString part = s.lstRUN_NAME.value(s.index);
  // The printer of the rail asked for, before the question lets the other rail of a two-rail
  // machine step on (its steps move MATERIAL_AXIS to it).
  const QString port =
      st.optimizer.MATERIAL_AXIS == 0 ? QStringLiteral("LPT1") : QStringLiteral("LPT2");
  if (MsgBox(st.dialogs(),
             QStringLiteral("Do you want to print all of the tags for PART  ") + part +
                 QStringLiteral(" ?"),
             msgbox::YesNo) != msgbox::Yes)
    return;
  if (st.shell.params.PRINT_LABELS == 0) {
    MsgBox(st.dialogs(), QStringLiteral("Print Labels Has Been Turned Off."));
    return;
  }
  WatchLabels watch(st);
  for (const CUTLIST_RECORD& r : openRows(st)) {
    if (r.NAME != part) continue;
    printTag(st, r, port);
    if (watch.failed()) {
      MsgBox(st.dialogs(), QStringLiteral("PRINTER ERROR"));
      return;
    }
  }
}

void Batch_Check(Station& st, QString& batchName, QString& selectedBatch) {
  QString& last = st.cutlists.LAST_BATCH;
  if (batchName.isEmpty()) {
    if (st.files.exists(QStringLiteral("Last_batch.txt"))) {
      const auto text = readTextFile(lastBatchPath(st));
      const QStringList lines = text ? splitLines(*text) : QStringList();
      last = lines.value(0);
      if (last.isEmpty()) last = selectedBatch;
    }
    if (last.isEmpty()) {
      writeLastBatch(st, selectedBatch);
      return;
    }
    if (selectedBatch == last) return;
    // The selection has moved on: the batch it left is the one to look at.
    batchName = last;
  }
  const auto done = batchDone(st, batchName);
  if (!done) return;
  if (*done && batchName != QStringLiteral("RECUTS")) logBatch(st, batchName);
  writeLastBatch(st, selectedBatch);
}
