/*
 * Turns the cut and yield lines of a finished optimizer run into database rows, and lays out and
 * prints pattern lines as text. Storing checks the database and its two tables before it reads the
 * exchange files, then pairs cut lines with yield lines by position. Each pattern becomes its own
 * row and is then merged into the summary row for its part, finish and size, so later patterns and
 * later calls build on what is already there. Failures reach the caller only through the error
 * log. The print functions share no state with the storing.
 */
#include "optimizer/store_optimization.h"

#include <algorithm>

#include "optimizer/exchange_files.h"
#include "optimizer/optimize_run.h"
#include "platform/db/database.h"
#include "platform/db/station_db.h"
#include "records/report_viewer.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

const QString kOptList = QStringLiteral("OPTLIST.mdb");
const QString kSize = QStringLiteral("###.00#");

QString text(const QString& s) {
  return s.isNull() ? QStringLiteral("") : s;
}

// Returns false so that a failing step can log and give up in one return statement.
bool fail(Station& st, const QString& why) {
  Write_Error_Log(st, "Store_Optimization: " + why);
  return false;
}

}  // namespace

void Store_Optimization(Station& st) {
  Database db;
  if (!openStationDatabase(db, st, kOptList)) {
    fail(st, kOptList + ": " + db.lastError().description);
    return;
  }
  for (const char* table : {"OPTIMIZATION", "STOCK_REPORT"})
    if (!db.tableExists(table)) {
      fail(st, kOptList + " has no table " + table);
      return;
    }
  Show_Optimizer_Progress(st, "SORTING!");
  Delay(st.clock(), 0.1);
  const auto cut = Read_Exchange_Lines(st.files.path("lenfit.cut"));
  const QStringList yld = Read_Exchange_Lines(st.files.path("lenfit.yld")).value_or(QStringList{});
  if (!cut || cut->isEmpty()) {
    fail(st, "lenfit.cut cannot be read");
    return;
  }
  // The loop below indexes the lines after the first up to this count, hence the limit of size -
  // 1.
  const int count = Exchange_Count(cut->first(), cut->size() - 1);
  // Set before anything is recorded, so it stays even when the rows are rolled back.
  st.run.rail[0].PATTERN_COUNT = qint16(count);
  Set_Optimizer_Progress(st, 0);

  // Texts, never nulls: an empty finish must find its summary row again.
  const QString part = text(st.shell.params.CUR_PART_NAME[0]);
  const QString finish = text(st.optimizer.drops.PLAN_FINISH);
  const QString image = st.files.root() + "/IMAGES/" + part + ".BMP";
  // "Drop" is a word of SQL: every column is quoted.
  const QString columns =
      QStringLiteral(R"(("PART", "Finish", "Quantity", "Stock_Size", "YIELD", "Drop", "Image"))");
  // Returns false at the first failed statement, already logged; stopping early at an end line
  // still counts as success and is committed.
  auto record = [&]() {
    double bar = 0;
    // One pattern with each line of lenfit.yld, up to its end (a result without any yield
    // still records its first pattern, at 0 %); the end line is never a pattern.
    for (int i = 1; i <= count; ++i) {
      const QString line = (*cut)[i];
      if (line.contains("END OF RUN") || line.contains("OUT OF STOCK")) break;
      if (i > 1 && i > yld.size()) break;
      const QStringList f = Exchange_Fields(line);
      const QString quantity = f.value(0).trimmed();
      const QString stockSize = Format(Val(f.value(1).trimmed()), kSize);
      // Read back from the formatted text, so Drop is worked out from the same size that is stored
      // and looked up.
      const double stock = Val(stockSize);
      const double y = Val(yld.value(i - 1, QStringLiteral(".000")).trimmed());
      // A stock of 240 at a yield of .95 leaves (240 - 228) / 12 = 1 as Drop.
      const QVariantList values{part,
                                finish,
                                quantity,
                                stockSize,
                                Format(y * 100, "##.##"),
                                Format((stock - stock * y) / 12, kSize),
                                image};
      if (!db.exec("INSERT INTO OPTIMIZATION " + columns + " VALUES (?, ?, ?, ?, ?, ?, ?)", values))
        return fail(st, "OPTIMIZATION: " + db.lastError().description);
      // The stock length's summary row: its yield the mean of its patterns', weighted by
      // how many stock lengths each cuts.
      auto q = db.select(
          R"(SELECT rowid, "Quantity", "YIELD" FROM STOCK_REPORT WHERE "PART" = ? AND "FINISH" = ? )"
          R"(AND "STOCK_SIZE" = ?)",
          {part, finish, stockSize});
      if (!q) return fail(st, "STOCK_REPORT: " + db.lastError().description);
      if (!q->next()) {
        q.reset();
        if (!db.exec("INSERT INTO STOCK_REPORT " + columns + " VALUES (?, ?, ?, ?, ?, ?, ?)",
                     values))
          return fail(st, "STOCK_REPORT: " + db.lastError().description);
      } else {
        const QVariant row = q->value(0);
        const double had = Val(q->value(1).toString().trimmed());
        const double mean = Val(q->value(2).toString().trimmed());
        q.reset();
        const double r = Val(quantity);
        // With 3 lengths at 90 % on record and 1 more at .98, used is 2.7 + .98 = 3.68 and the new
        // mean 100 * 3.68 / 4 = 92. Two zero quantities would divide by zero, so they give 0.
        const double used = Val(Format(had * mean / 100 + r * y, "000.000"));
        const QString yield =
            had + r == 0 ? Format(0, kSize) : Format(100 * used / (had + r), kSize);
        const double yf = Val(yield) / 100;
        if (!db.exec(
                R"(UPDATE STOCK_REPORT SET "YIELD" = ?, "Quantity" = ?, "Drop" = ? WHERE rowid = ?)",
                {yield, PlainForm(had + r), Format((stock - stock * yf) / 12, kSize), row}))
          return fail(st, "STOCK_REPORT: " + db.lastError().description);
      }
      bar = std::min(100.0, bar + 100.0 / count);
      Set_Optimizer_Progress(st, int(bar));
    }
    return true;
  };
  if (!db.transaction()) {
    fail(st, db.lastError().description);
    return;
  }
  // The commit is tried only after every row went in; a failed commit is rolled back too.
  if (!record() || !db.commit()) db.rollback();
}

QString Optimization_Print_Line(const QString& rack, const QString& size,
                                const QString& patternLine, const QString& location) {
  QString line;
  const std::pair<int, QString> columns[] = {
      {5, rack}, {20, size}, {30, patternLine.left(1)}, {40, location}};
  for (const auto& [column, text] : columns) {
    // A 15-character rack ends in column 19, so the size then starts at 21 instead of 20.
    line = line.size() < column - 1 ? line.leftJustified(column - 1) : line + ' ';
    line += text;
  }
  return line;
}

void Print_Optimization_Lines(Station& st, const QStringList& lines) {
  auto r = std::make_unique<report::Report>(QStringLiteral("OPTIMIZATION"));
  // The columns are made with blanks, so they line up only in a fixed-width font.
  r->fontFamily = QStringLiteral("Courier New");
  r->detail().height = 12;
  r->detail().addField("txtLINE", "LINE", {0, 0, 540, 12});
  QList<QVariantList> rows;
  for (const QString& l : lines) rows << QVariantList{l};
  r->setRecordSet({"LINE"}, rows);
  Show_Report(st, std::move(r), false);
}
