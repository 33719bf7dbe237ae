// station_bench [--folder DIR] [--records n] [--lists n] [--list-rows n] [--order-rows n]
//               [--drops n] [--pull-rows n] [--only TEXT]
//
// A station that has worked for years: n production records over three years (one stock
// length for every four pieces, in part tables of many parts and finishes), the log tables
// of those years, n lists in the list database, a rack inventory of n drops; then an order
// file of n rows is imported. Prints the time of each step the operators and engineers take
// on such a station: start-up, the import, the cut-list screen, the list manager, the
// production report and advanced reports, the record browsers, the drop-bin inventory and the
// exit's compaction (--only TEXT: the steps named with TEXT alone). With --folder the station is
// made (or, when there, reused) in DIR and kept, to start the program on it.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app/exit_sequence.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "cutlists/cutlist_store.h"
#include "cutlists/frm_cutlist.h"
#include "cutlists/list_manager.h"
#include "cutlists/merge_files.h"
#include "optimizer/drop_bin_report.h"
#include "optimizer/drop_racks.h"
#include "optimizer/frm_adv_report.h"
#include "optimizer/frm_dropbins.h"
#include "optimizer/frm_load_cutlist.h"
#include "platform/db/database.h"
#include "platform/report/report_preview.h"
#include "records/adv_reports.h"
#include "records/frm_reports_browse.h"
#include "records/frm_vrorpt.h"
#include "records/record_browser.h"
#include "records/records_state.h"
#include "records/report_store.h"
#include "records/report_table.h"
#include "records/report_viewer.h"
#include "records/summary_tables.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/station.h"
#include "shell/log_tables.h"

namespace {

// Answers every question as the operator's OK (Yes), and remembers the last message.
class AnswerOk : public DialogSeam {
 public:
  // The reply carries the request's default text, so a prompt for a name or a value is accepted
  // with what it proposes. The callback goes unused and no window opens, which lets the steps run
  // unattended.
  DialogReply ask(const DialogRequest& request, const std::function<DialogReply()>&) override {
    last = request.text;
    return {msgbox::Ok, request.defaultText};
  }
  // Each question overwrites the text before it; main prints it after the import.
  QString last;
};

// Walks the files of the tree, so an empty subfolder isn't recreated. QFile::copy never
// overwrites: a file already in the target stays as it is.
void copyFolder(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = to + "/" + QDir(from).relativeFilePath(file);
    // QFile::copy makes no folders, so the parent of a nested file has to be there first.
    QDir().mkpath(QFileInfo(target).path());
    QFile::copy(file, target);
  }
}

// With --only TEXT, the steps whose name holds TEXT alone are taken (to profile one); TEXT
// may name several, split by "|".
QString gOnly;

// `needed`: a step the others build on (the start, the import), taken in any case.
double step(const char* what, const std::function<void()>& work, bool needed = false) {
  // Names are matched by substring, with case: "list manager|exit" takes each step that holds
  // either text. An empty part, as in "exit|", is contained in every name and so takes them all.
  if (!gOnly.isEmpty() && !needed) {
    bool named = false;
    for (const QString& part : gOnly.split('|'))
      named = named || QString::fromLatin1(what).contains(part);
    // A step left out does none of its work, so whatever its lambda would have set keeps its
    // earlier value. Code after a step has to cope with that, as the page count of the preview
    // does.
    if (!named) return 0;
  }
  QElapsedTimer timer;
  timer.start();
  work();
  // Taken from nanoseconds, so that steps under a millisecond still show a time.
  const double ms = double(timer.nsecsElapsed()) / 1e6;
  std::printf("%-58s %10.1f ms\n", what, ms);
  // Output to a pipe or file is buffered; the flush shows each time as its step ends, also when
  // the next one runs long.
  std::fflush(stdout);
  return ms;
}

// The generators index these two arrays with a written-out % 10 and % 4. Change those along with
// the number of entries.
const char* const kParts[] = {"SASH-100", "FRAME-200", "RAIL-300", "STILE-400", "JAMB-500",
                              "MULL-600", "SILL-700",  "HEAD-800", "GLAZE-900", "BEAD-1000"};
const char* const kFinishes[] = {"WHITE", "TAN", "CLAY", "BRONZE"};

// Fills the part tables through the program's own Report_Rows and Write_Report_Rows, moving the
// station's clock to the time of each record first. It leaves the clock and STATION_NAME at the
// last record's values, and main sets both again.
void makeRecords(Station& st, ManualClock& clock, int records) {
  Database db;
  openStationDatabase(db, st, QStringLiteral("VRO_REPORT.MDB"));
  const QDateTime first(QDate(2023, 12, 14), QTime(6, 0));
  // 1095 days from the first record, so the last one falls just before 13 December 2026, a few
  // days ahead of the clock main starts with. The 64-bit type is needed because the product with i
  // below goes far past 32 bits.
  const qint64 spanSeconds = qint64(3) * 365 * 24 * 3600;
  db.transaction();
  for (int i = 0; i < records; ++i) {
    // Spreads the records evenly whatever their number: record 250000 of 500000 lands 547.5 days
    // after the first. With no records the loop body, and so the division, is never reached.
    clock.setNow(first.addSecs(spanSeconds * i / records));
    ReportRecord r;
    r.JOB_NAME = QStringLiteral("JOB%1").arg(i / 2000);
    // The part changes every 7 records and the finish every 70, once all ten parts have had a
    // turn, so the 40 pairs come round every 280 records. Record 75 gives part 10 % 10 = 0,
    // SASH-100, and finish 1, TAN.
    r.NAME = QString::fromLatin1(kParts[(i / 7) % 10]);
    r.FINISH = QString::fromLatin1(kFinishes[(i / 70) % 4]);
    // 37 and 60 share no factor, so 60 records in a row take every whole length from 20 to 79
    // once.
    r.LENGTH = float(20 + (i * 37) % 60);
    r.BIN_INFO = QStringLiteral("B%1").arg(i % 400);
    // Every fourth record is a stock length, marked by this order text together with BATCH 1
    // below. The others share an order number among 20 neighbours: record 41 gets 10002-1.
    r.ORDER =
        i % 4 == 0 ? QStringLiteral("STOCK SIZE") : QStringLiteral("%1-1").arg(10000 + i / 20);
    r.PATTERN = qint16(1 + i % 30);
    r.YIELD = QStringLiteral("%1%").arg(80 + i % 19);
    r.DROP = QString::number(3 + i % 20);
    r.BATCH = i % 4 == 0 ? 1 : 0;
    const QString table = Part_Report_Table_Name(r.NAME, r.FINISH);
    // Records alternate between two lines. Stock lengths fall on multiples of 4, which are even,
    // so they all belong to LINE1 and LINE2 has pieces alone.
    st.shell.STATION_NAME = QStringLiteral("LINE%1").arg(1 + i % 2);
    const QList<ReportRow> rows = Report_Rows(st, r);
    Write_Report_Rows(db, {}, table, rows, clock.now().date());
    // Commits after every 50000 records to bound the size of a transaction; the commit after the
    // loop writes the remainder.
    if (i % 50000 == 49999) {
      db.commit();
      db.transaction();
    }
  }
  db.commit();
}

// Writes 49 rows a day (1 + 3 + 15 + 30) for 1095 days, 53655 in all. MAN_LOG and FULL_MAN_LOG are
// created first; Performance_LOG and BATCH_LOG have to be in the database already.
void makeLogs(Station& st) {
  Create_MAN_LOG_TABLE(st);
  Create_FULL_MAN_LOG_TABLE(st);
  Database db;
  openStationDatabase(db, st, QStringLiteral("OPTIONS.MDB"));
  db.transaction();
  const QDate first(2023, 12, 14);
  for (int d = 0; d < 3 * 365; ++d) {
    const QDate day = first.addDays(d);
    // Every row of a day carries the same midnight stamp.
    const QString when = toDbDateTime(day, QTime(0, 0));
    db.exec("INSERT INTO Performance_LOG (xDATE, YIELD, Man_Len_Cut, Manual_Time) VALUES (?,?,?,?)",
            {when, "88.5", "120", "30"});
    for (int shift = 1; shift <= 3; ++shift)
      db.exec("INSERT INTO MAN_LOG (xDATE, xSHIFT, Linear_FT, xTIME) VALUES (?,?,?,?)",
              {when, QString::number(shift), "40", "10"});
    // Batch numbers run on without gaps from day to day: the day with d = 2 has 30 to 44.
    for (int b = 0; b < 15; ++b)
      db.exec("INSERT INTO BATCH_LOG (BATCH, xDATE, xTIME, Remarks) VALUES (?,?,?,?)",
              {QString::number(d * 15 + b), when, "10:00:00 AM", "DONE"});
    for (int c = 0; c < 30; ++c)
      db.exec("INSERT INTO FULL_MAN_LOG (xDATE, Linear_FT) VALUES (?,?)", {when, "3.5"});
  }
  db.commit();
}

void makeLists(Station& st, int lists, int rowsEach) {
  for (int l = 0; l < lists; ++l) {
    QString name = QStringLiteral("ORDER_%1").arg(5000 + l);
    // The rows go to the name handed back, which may differ from the one asked for.
    name = CREATE_CUTLIST_TABLE(st, name);
    std::vector<CUTLIST_RECORD> rows;
    for (int i = 0; i < rowsEach; ++i) {
      CUTLIST_RECORD r;
      r.NAME = QString::fromLatin1(kParts[i % 10]);
      r.FINISH = QString::fromLatin1(kFinishes[(i / 10) % 4]);
      r.QTY = 2;
      // Lists 0, 3, 6 and so on are still uncut; the others have both pieces of each row cut.
      r.QTY_CUT = l % 3 == 0 ? 0 : 2;
      r.LENGTH = float(20 + (i * 37) % 60);
      r.BIN_INFO = QStringLiteral("B%1").arg(i);
      r.ORDER = QStringLiteral("%1-%2").arg(5000 + l).arg(i);
      // Batches of 50 rows: a list of 100 rows has batches 1 and 2.
      r.BATCH = qint16(1 + i / 50);
      rows.push_back(r);
    }
    Database db;
    openCutlistDatabase(st, db);
    // One transaction a list, so that SQLite doesn't commit row by row.
    db.transaction();
    appendCutlistRows(db, name, rows);
    db.commit();
  }
}

// A rack holds 500 slots, 50 bins of 10, and the number of drops is rounded down to whole racks:
// 5000 gives 10 racks, 700 gives one. Even 0 gives one full rack, so that the drop-bin screen has
// a RACK1 to show.
void makeDrops(Station& st, int drops) {
  const int racks = std::max(1, drops / 500);
  for (int k = 0; k < racks; ++k) {
    QString name = QStringLiteral("RACK%1").arg(k + 1);
    QList<NewSlot> rackSlots;
    for (int bin = 1; bin <= 50; ++bin)
      for (int slot = 1; slot <= 10; ++slot) rackSlots.append({qint16(bin), qint16(slot)});
    name = Create_Rack_With_Slots(st, name, rackSlots, QStringLiteral("ALL"));
    Database db;
    openDropBinsDatabase(st, db);
    db.transaction();
    // Fills every slot of the rack with one stick of the same part and finish. The lengths run
    // from 30 to 119 by row: row 13 gives 30 + 91 % 90 = 31.
    db.exec(QStringLiteral("UPDATE %1 SET NAME = ?, FINISH = ?, QTY = 1, LENGTH = 30 + "
                           "(rowid * 7) % 90")
                .arg(quoteIdentifier(name)),
            {QString::fromLatin1(kParts[k % 10]), QString::fromLatin1(kFinishes[k % 4])});
    db.commit();
  }
}

// Row 123 reads STILE-400,WHITE,71 9/16,4,20012-3,1,B123,ROW 123,2. The numerators are odd, 1 to
// 13, so every length has a true sixteenth for the import to parse.
QString writeOrderFile(const QString& folder, int rows) {
  QDir().mkpath(folder);
  const QString path = folder + "/BIG.csv";
  QFile f(path);
  // Opening for writing empties a file left by an earlier run.
  f.open(QIODevice::WriteOnly);
  f.write("*PART,FINISH,LENGTH,QTY,ORDER,MACHINE,BIN,REMARKS,BATCH\r\n");
  for (int i = 0; i < rows; ++i)
    f.write(QStringLiteral("%1,%2,%3 %4/16,%5,%6-%7,1,B%8,ROW %9,%10\r\n")
                .arg(kParts[i % 10])
                .arg(kFinishes[(i / 10) % 4])
                .arg(20 + (i * 37) % 60)
                .arg(1 + 2 * (i % 7))
                .arg(1 + i % 4)
                .arg(20000 + i / 10)
                .arg(i % 10)
                .arg(i % 500)
                .arg(i)
                .arg(1 + i / 100)
                .toLatin1());
  // The file is flushed and closed as f goes out of scope, before the import reads it.
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  QString folder;
  int records = 500000, lists = 500, listRows = 100, orderRows = 20000, drops = 5000,
      pullRows = 1000;
  // Options come as name and value pairs. A last name without a value is ignored, and an unknown
  // name is skipped with its value. Text that is no number reads as 0, which the row counts raise
  // to 1.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--folder")) folder = QString::fromLocal8Bit(argv[i + 1]);
    if (!std::strcmp(argv[i], "--records")) records = std::max(0, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--lists")) lists = std::max(0, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--list-rows")) listRows = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--order-rows")) orderRows = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--only")) gOnly = QString::fromLocal8Bit(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pull-rows")) pullRows = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--drops")) drops = std::max(0, std::atoi(argv[i + 1]));
  }
  // Qt picks its platform plugin while the application object is constructed, so this has to come
  // first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir temp;
  if (folder.isEmpty()) folder = temp.path();
  // This file marks a station made before. Its data is then taken as it stands, and --records,
  // --lists, --list-rows and --drops change nothing.
  const bool made = QFile::exists(folder + "/kelvane.fle");
  if (!made) copyFolder(QStringLiteral(CUTLINE_DEMO_DIR), folder);

  // A Wednesday: the exit compacts the report database too.
  auto clockOwned = std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
  // The station takes ownership of the clock and the dialogs below; these references reach them
  // afterwards and are valid as long as st lives.
  ManualClock& clock = *clockOwned;
  auto dialogsOwned = std::make_unique<AnswerOk>();
  AnswerOk& answers = *dialogsOwned;
  Station st(folder, std::move(clockOwned), std::move(dialogsOwned));
  // The screens that reports and lists open by name, as in the program.
  Wire_Station(st);
  {
    // The block ends this instance before the second start-up makes its own on the same path.
    SingleInstance instance(folder + "/bench");
    step(
        "start-up (demo station)", [&] { Startup_Load(st, instance); }, true);
  }
  // The make steps obey --only too: a selection that names none of them leaves a new station with
  // the demo data alone, and a kept folder is reused that way later.
  if (!made) {
    // makeRecords drives the clock through three years, so the present is kept here and put back
    // before anything else runs.
    const QDateTime now = clock.now();
    step("make: production records", [&] { makeRecords(st, clock, records); });
    clock.setNow(now);
    step("make: log tables", [&] { makeLogs(st); });
    step("make: lists", [&] { makeLists(st, lists, listRows); });
    step("make: drop racks", [&] { makeDrops(st, drops); });
  }
  // makeRecords leaves the line of its last record here, LINE2 for the default count.
  st.shell.STATION_NAME = QStringLiteral("LINE1");
  {
    SingleInstance instance(folder + "/bench");
    step(
        "start-up (the station of years)", [&] { Startup_Load(st, instance); }, true);
  }

  // The import of a large order file.
  const QString orders = folder + "/bigorders";
  // Written outside the step, so the time is the import's alone.
  writeOrderFile(orders, orderRows);
  QString imported;
  Delete_List(st, QStringLiteral("BIG"));  // the list of an earlier run on the station
  step(
      "import of the order file",
      [&] {
        MergeSelection s;
        s.folder = orders;
        s.listed = QStringList{QStringLiteral("BIG.csv")};
        // Positions in the listed names: 0 is BIG.csv.
        s.selected = {0};
        // The later steps work on the list under the name the import gave it, which is why this
        // step is taken in any case.
        imported = MERGE_FILES(st, s).listName;
      },
      true);
  std::printf("  imported list: %s (%s)\n", qPrintable(imported), qPrintable(answers.last));

  {
    // The steps of this block share one screen, and the first binds the list the others work on.
    // With --only, include that step along with any of them.
    frmCUTLIST screen(st);
    step("cut-list screen: the imported list shown", [&] {
      screen.bindList(imported);
      screen.show();
      // Painting and posted events wait for the event loop; without this call the step would end
      // before that work was done and timed.
      QApplication::processEvents();
    });
    step("cut-list screen: scrolled to the end", [&] {
      screen.grid()->scrollToBottom();
      QApplication::processEvents();
    });
    step("cut-list screen: a quantity edited near the end", [&] {
      CutlistModel* m = screen.model();
      // With a row count of 20000 this is row 19900, counted from 0. The list needs at least 100
      // rows for the row to exist.
      const int row = m->rowCount() - 100;
      m->setData(m->index(row, m->fieldIndex(QStringLiteral("QTY"))), QStringLiteral("9"),
                 Qt::EditRole);
      QApplication::processEvents();
    });
    step("cut-list screen: last row copied", [&] {
      screen.copyLastRow();
      QApplication::processEvents();
    });
    step("cut-list screen: GO", [&] { screen.NGO_Click(); });
  }

  step("list manager: lists offered", [&] { Offered_Lists(st); });
  step("list manager: the imported list copied",
       [&] { Copy_List(st, imported, QStringLiteral("BIGCOPY")); });
  // Relies on the copy made by the step before.
  step("list manager: the copy deleted", [&] { Delete_List(st, QStringLiteral("BIGCOPY")); });
  step("list manager: a list made", [&] {
    QString name = QStringLiteral("NEWLIST");
    CREATE_CUTLIST_TABLE(st, name);
  });
  // The reports that open a window are laid out, as the preview does first.
  st.records.reportViewer = std::make_unique<CapturingReportViewer>();
  step("list manager: the imported list printed", [&] { PRINT_CUT_LIST_REPORT(st, imported); });
  {
    // The pull report optimizes every group of a list (part, finish, batch) on its own: a
    // list of --pull-rows rows of the imported one, some 40 groups to every 100 rows.
    QString name = QStringLiteral("PULL");
    Delete_List(st, name);
    CREATE_CUTLIST_TABLE(st, name);
    Database db;
    openCutlistDatabase(st, db);
    // Takes the first rows in stored order, or the whole list when it is shorter. SELECT * matches
    // columns by position, so both tables need the same layout. A table name can't be a bound
    // parameter, hence the quoting.
    db.exec(QStringLiteral("INSERT INTO PULL SELECT * FROM %1 ORDER BY rowid LIMIT ?")
                .arg(quoteIdentifier(imported)),
            {pullRows});
    // Closes the bench's own connection before the timed step works on the list.
    db.close();
    step("list manager: pull report of a list", [&] { Open_Selected_List(st, name, true); });
  }
  step("drop-bin inventory report", [&] { Show_Drop_Bin_Inventory(st); });
  // The reports further down are run or previewed by the bench itself.
  st.records.reportViewer.reset();
  {
    // The screen is constructed outside the step, so the time is that of Form_Load alone; the
    // other screens loaded below are timed the same way.
    Load_Cutlist chooser(st);
    step("list manager: screen loaded", [&] { chooser.Form_Load(); });
  }

  {
    frmVRORPT screen(st);
    step("production report screen loaded", [&] { screen.Form_Load(); });
  }
  ReportLists lists2;
  step("advanced reports: lists read", [&] { lists2 = GET_REPORT_TABLES(st); });
  ReportFilter f;
  f.start = QDate(2026, 1, 1);
  f.end = QDate(2026, 12, 16);
  step("advanced reports: stock usage (this year)", [&] {
    // Gathering the rows and laying them out are timed together. A null report skips the layout.
    auto r = Stock_Usage_Report(st, f);
    if (r) r->run();
  });
  step("advanced reports: stock usage (three years)", [&] {
    ReportFilter all = f;
    // Lies before the first made record of 14 December 2023, so all of them are in range. The copy
    // leaves f at this year for the steps after.
    all.start = QDate(2023, 12, 1);
    auto r = Stock_Usage_Report(st, all);
    if (r) r->run();
  });
  {
    ReportFilter all = f;
    all.start = QDate(2023, 12, 1);
    // Built outside the step, and so in any case, to time the preview without the gathering of
    // rows.
    auto r = Stock_Usage_Report(st, all);
    // The count has to be printed before the report is moved into the preview, which leaves r
    // null.
    std::printf("  stock usage (three years): %d rows\n", r ? r->rowCount() : -1);
    std::unique_ptr<report::ReportPreview> preview;
    step("advanced reports: stock usage (three years) previewed", [&] {
      preview = std::make_unique<report::ReportPreview>(std::move(r));
      preview->show();
      QApplication::processEvents();
    });
    // Prints -1 when --only left the preview out.
    std::printf("  %d pages\n", preview ? int(preview->report().pages().size()) : -1);
  }
  step("advanced reports: cutting list (one part, this year)", [&] {
    // value(0) gives a default value instead of failing when there are no products, as when the
    // step that reads the lists was left out.
    auto r = Cutting_List_Report(st, lists2.products.value(0), f.start, f.end);
    if (r) r->run();
  });
  step("advanced reports: summary (this year)", [&] {
    auto r = Summary_Report(st, f, false);
    if (r) r->run();
  });
  step("advanced reports: cost savings by employee (this year)", [&] {
    auto r = Cost_Savings_Report(st, f, true);
    if (r) r->run();
  });
  step("advanced reports: summary (three years)", [&] {
    ReportFilter all = f;
    all.start = QDate(2023, 12, 1);
    auto r = Summary_Report(st, all, false);
    if (r) r->run();
  });
  step("advanced reports: cost savings by employee (three years)", [&] {
    ReportFilter all = f;
    all.start = QDate(2023, 12, 1);
    auto r = Cost_Savings_Report(st, all, true);
    if (r) r->run();
  });
  step("advanced reports: cutting list (one part, three years)", [&] {
    auto r = Cutting_List_Report(st, lists2.products.value(0), QDate(2023, 12, 1), f.end);
    if (r) r->run();
  });
  {
    frmREPORTS screen(st);
    step("summary browser loaded", [&] { screen.Form_Load(); });
  }
  {
    frmREPORT2 screen(st);
    step("record browser loaded", [&] { screen.Form_Load(); });
  }

  step("drop-bin inventory gathered", [&] { Gather_Bin_Sum(st); });
  {
    frmDROP screen(st);
    step("drop-bin screen: a rack shown", [&] {
      screen.bindRack(QStringLiteral("RACK1"));
      screen.show();
      QApplication::processEvents();
    });
  }

  step("a stock length booked in the records", [&] {
    ReportRecord r;
    r.NAME = QStringLiteral("SASH-100");
    r.FINISH = QStringLiteral("WHITE");
    r.LENGTH = 40;
    // Order text and batch are those makeRecords gives its stock lengths.
    r.ORDER = QStringLiteral("STOCK SIZE");
    r.BATCH = 1;
    ADD_REPORT_DATA(st, r);
  });
  {
    // DELETE ALL of the list manager, on a copy of the list database put back afterwards.
    const QString lists = cutlistDatabasePath(st);
    // QFile::copy refuses an existing target, so a leftover copy has to go first.
    QFile::remove(lists + ".bench");
    QFile::copy(lists, lists + ".bench");
    // Read before the step, so that the time is that of the deletion alone.
    const QStringList offered = Offered_Lists(st);
    step("list manager: every list deleted (DELETE ALL)", [&] { Delete_All_Lists(st, offered); });
    std::printf("  %d lists\n", int(offered.size()));
    // QFile::rename doesn't overwrite either, so the emptied database is removed before the copy
    // takes its name. This keeps the lists of a --folder station for the next run.
    QFile::remove(lists);
    QFile::rename(lists + ".bench", lists);
  }
  // Comes after the list database is put back, so that it is compacted with its lists in it.
  step("exit: databases compacted", [&] { Compact_Databases(st); });
  return 0;
}
