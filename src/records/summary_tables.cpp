/*
 * Condenses the production record tables of the report database into SUMMARY, and averages a
 * separate yield table into a text file. Both summary functions are thin calls into Build_Summary,
 * which lists the source tables, opens one transaction, prepares SUMMARY and then handles one
 * source table at a time: its sorted rows are folded into Group sums, and each Group becomes one
 * inserted row. The filter texts pass through Like_Pattern or Name_Pattern before they are bound
 * to the query. YIELD_REPORT_AVERAGE shares none of this state: it reads another database and
 * replaces its output file once the whole text is built.
 */
#include "records/summary_tables.h"

#include <QSqlRecord>
#include <optional>
#include <vector>

#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "shell/database_tables.h"

namespace {

const QString kReportDatabase = QStringLiteral("VRO_REPORT.MDB");

// The tables of the report database whose name holds OPTIMIZATION, in list order.
QStringList Record_Tables(Station& st) {
  QStringList out;
  // The test ignores letter case, but the name is kept as listed because Build_Summary quotes it
  // into its query.
  for (const QString& name : Database_Table_List(st, kReportDatabase))
    if (name.toUpper().contains(QStringLiteral("OPTIMIZATION"))) out << name;
  return out;
}

// One part and finish of a summary, as its rows add up.
struct Group {
  QString name, finish, machine, userId, userName;
  // `weighted` sums quantity × yield × length and `total` sums quantity × length, so their
  // quotient is the yield weighted by length. One load of 200 at 90% and one of 100 at 60% give
  // 180 + 60 = 240 over 300, or 80%, where a plain mean would give 75%. `dropLength` and
  // `stockLength` split `total` between them.
  double weighted = 0, total = 0, dropLength = 0, stockLength = 0;
  qint64 loads = 0, drops = 0;
};

// A stock-length row is a drop load when its ORDER names a rack: not "STOCK ..." and not the
// single blank of a stock length taken without one.
bool Is_Drop_Load(const QString& order) {
  // STOCK is looked for anywhere in the text and in capitals only. An empty ORDER passes both
  // tests and so counts as a drop load; a single blank does not.
  return !order.contains(QStringLiteral("STOCK")) && order != QStringLiteral(" ");
}

QString Yield_Text(const Group& g) {
  // Rows without any length have no yield to state. Build_Summary makes the same test and stores a
  // null in that case.
  if (g.total == 0) return {};
  return Format(g.weighted / g.total * 100.0, QStringLiteral("##.00")) + '%';
}

// `individual` adds the operator and machine filters and counts QTY instead of rows; `fresh`
// decides whether SUMMARY is rebuilt or added to. Every return of false has been logged first.
bool Build_Summary(Station& st, const SummaryFilter& f, bool individual, bool fresh) {
  const QString caller =
      individual ? QStringLiteral("Individual_SUMMARY_REPORT") : QStringLiteral("SUMMARY_REPORT");
  // SUMMARY itself lacks OPTIMIZATION in its name, so the result table is not read as one of its
  // own sources.
  const QStringList tables = Record_Tables(st);
  Database db;
  if (!openStationDatabase(db, st, kReportDatabase)) {
    Write_Error_Log(st, caller + " - " + db.lastError().description);
    return false;
  }
  // The error text is read before the rollback, which is a database call of its own and could
  // replace it. Returning false lets each step log, undo and leave in one statement.
  const auto failed = [&](const QString& step) {
    Write_Error_Log(st, caller + " - " + step + " - " + db.lastError().description);
    db.rollback();
    return false;
  };
  if (!db.transaction()) return failed(QStringLiteral("begin"));
  // Dropping the table instead of deleting its rows also renews its columns from SummaryColumns.
  // This happens inside the transaction, so a later failure brings the old table back.
  if (fresh && db.tableExists(kSummaryTable) && !db.dropTable(kSummaryTable))
    return failed(QStringLiteral("drop SUMMARY"));
  // This covers the table just dropped as well as a first run where there was none, also when
  // `fresh` is false.
  if (!db.tableExists(kSummaryTable) && !db.createTable(kSummaryTable, SummaryColumns()))
    return failed(QStringLiteral("create SUMMARY"));

  // The time is read once, so all rows of one run carry the same xDATE and xTIME.
  const QDateTime now = st.clock().now();
  QString sqlFilter = QStringLiteral(
                          " WHERE JOB_NAME LIKE ? ESCAPE '\\' AND %1 LIKE ? ESCAPE '\\' AND FINISH "
                          "LIKE ? ESCAPE '\\'"
                          " AND xDATE BETWEEN ? AND ?")
                          .arg(kNameMatch);
  // The values stand in the order of the question marks above; a condition added to one list needs
  // its value at the same place in the other. BETWEEN includes both ends, so a period of one day
  // runs from 00:00:00 to 23:59:59 of that day.
  QVariantList values{Like_Pattern(f.job), Name_Pattern(f.name), Like_Pattern(f.finish),
                      toDbDateTime(f.start, QTime(0, 0)), toDbDateTime(f.end, QTime(23, 59, 59))};
  if (individual) {
    // These conditions go at the end of the filter, so their two values can simply be appended.
    sqlFilter +=
        QStringLiteral(" AND USER_NAME LIKE ? ESCAPE '\\' AND Machine_No LIKE ? ESCAPE '\\'");
    values << Like_Pattern(f.user) << Like_Pattern(f.machine);
  }
  for (const QString& table : tables) {
    // Groups are collected for one table and written before the next table is read. The inner
    // block ends the query before the inserts start on the same connection.
    QList<Group> groups;
    {
      auto q = db.select(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table) + sqlFilter +
                             QStringLiteral(" ORDER BY NAME ASC, FINISH ASC"),
                         values);
      if (!q) {
        // A record table of another layout adds nothing; the others still count.
        Write_Error_Log(st, caller + " - " + table + " - " + db.lastError().description);
        continue;
      }
      while (q->next()) {
        const QSqlRecord r = q->record();
        const QString name = NULL_CHECK(r.value("NAME"));
        const QString finish = NULL_CHECK(r.value("FINISH"));
        // The query orders the texts without regard to case, so rows of one part written
        // SASH and Sash come interleaved: they are one group, named as its first row.
        const auto other = [](const QString& a, const QString& b) {
          return a.compare(b, Qt::CaseInsensitive) != 0;
        };
        // Only the last group is compared, which works because the query sorts by NAME and FINISH
        // and so brings rows of one group together. Without that order a part would be split over
        // several groups. The empty test must come first, as an empty list has no last element.
        if (groups.isEmpty() || other(groups.last().name, name) ||
            other(groups.last().finish, finish)) {
          Group g;
          g.name = name;
          g.finish = finish;
          // Machine and operator come from the group's first row; later rows add to the sums but
          // do not change them.
          g.machine = NULL_CHECK(r.value("Machine_No"));
          g.userId = NULL_CHECK(r.value("USER_ID"));
          g.userName = NULL_CHECK(r.value("USER_NAME"));
          groups << g;
        }
        Group& g = groups.last();
        // A row with QTY 3 and LENGTH 240 adds 3 loads and 720 of length in the individual
        // summary, but 1 load and 240 in the plain one.
        const double qty = individual ? r.value("QTY").toDouble() : 1.0;
        const double length = r.value("LENGTH").toDouble();
        // The yield is stored as text with a percent sign: "85.5%" becomes the fraction 0.855.
        const double yield = Val(Remove_BYTE(NULL_CHECK(r.value("Yield")), "%")) / 100.0;
        g.weighted += qty * yield * length;
        g.total += qty * length;
        g.loads += qint64(qty);
        if (Is_Drop_Load(NULL_CHECK(r.value("ORDER")))) {
          g.drops += qint64(qty);
          g.dropLength += qty * length;
        } else {
          g.stockLength += qty * length;
        }
      }
    }
    for (const Group& g : groups) {
      const QVariant yield = g.total == 0 ? QVariant() : QVariant(Yield_Text(g));
      // The fifteen values must keep the order of the column names in the statement; strTEMP is
      // not named and stays unset. LOADS, DROPS and STICKS are text columns, hence the
      // conversions, and STICKS is what remains of the loads after the drop loads: 10 loads with 3
      // drops give 7.
      const bool ok = db.exec(
          QStringLiteral("INSERT INTO SUMMARY (NAME, FINISH, Yield, LOADS, DROPS, STICKS, "
                         "TOTAL_LENGTH_USED, TOTAL_DROP_USED, TOTAL_STOCK_USED, xDATE, xTIME, "
                         "stDATE, USER_ID, USER_NAME, Machine_No) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
          {g.name, g.finish, yield, QString::number(g.loads), QString::number(g.drops),
           QString::number(g.loads - g.drops), individual ? g.total : double(float(g.total)),
           double(float(g.dropLength)), double(float(g.stockLength)), toDbDateTime(now),
           now.time().toString(QStringLiteral("h:mm:ss AP")), toDbDateTime(f.start, QTime(0, 0)),
           individual ? g.userId : QVariant(), individual ? g.userName : QVariant(),
           individual ? st.shell.STATION_NAME : g.machine});
      // One refused row gives up the whole run, including the rows already added from earlier
      // tables.
      if (!ok) return failed(QStringLiteral("add ") + g.name);
    }
  }
  if (!db.commit()) return failed(QStringLiteral("commit"));
  return true;
}

}  // namespace

QList<ColumnDef> SummaryColumns() {
  // Build_Summary inserts by column name, so a renamed column must be changed there too, while the
  // order here may differ from the insert, as it does for LOADS and Yield.
  return {textColumn("NAME", 50),
          textColumn("FINISH", 25),
          textColumn("LOADS", 250),
          textColumn("Yield", 10),
          textColumn("DROPS", 10),
          textColumn("STICKS", 250),
          typedColumn("TOTAL_LENGTH_USED", ColumnType::Single),
          typedColumn("TOTAL_DROP_USED", ColumnType::Single),
          typedColumn("TOTAL_STOCK_USED", ColumnType::Single),
          typedColumn("xDATE", ColumnType::DateTime),
          textColumn("xTIME", 12),
          typedColumn("stDATE", ColumnType::DateTime),
          textColumn("USER_ID", 25),
          textColumn("USER_NAME", 50),
          textColumn("Machine_No", 25),
          textColumn("strTEMP", 50)};
}

QString CREATE_SUMMARY_TABLE(Station& st, const QString& New_Name) {
  Database db;
  // A database that does not open gives empty text without a log entry here; a table that cannot
  // be made is logged.
  if (!openStationDatabase(db, st, kReportDatabase)) return {};
  if (db.tableExists(New_Name) || db.createTable(New_Name, SummaryColumns())) return New_Name;
  Write_Error_Log(st, "CREATE_SUMMARY_TABLE - " + New_Name + " - " + db.lastError().description);
  return {};
}

QStringList Database_Table_List(Station& st, const QString& database) {
  return Listed_Database_Tables(st, database);
}

QString Name_Pattern(const QString& part) {
  // The blanks and hyphens are changed before Like_Pattern runs, so that the new "_" is escaped
  // and stays literal. "AB 12-3*" becomes "AB12_3*" and then "AB12\_3%"; in the other order the
  // "_" would match any character.
  return Like_Pattern(QString(part).remove(' ').replace('-', '_'));
}

// Works one character at a time, so a wildcard it has written is not escaped again: "A*_5?"
// becomes "A%\_5_". The backslash is escaped as well because it is the escape character itself.
QString Like_Pattern(const QString& pattern) {
  QString out;
  for (QChar c : pattern) {
    if (c == '*')
      out += '%';
    else if (c == '?')
      out += '_';
    else if (c == '%' || c == '_' || c == '\\')
      out += QStringLiteral("\\") + c;
    else
      out += c;
  }
  return out;
}

bool SUMMARY_REPORT(Station& st, const SummaryFilter& filter) {
  return Build_Summary(st, filter, false, true);
}

bool Individual_SUMMARY_REPORT(Station& st, const SummaryFilter& filter, bool fresh) {
  return Build_Summary(st, filter, true, fresh);
}

bool YIELD_REPORT_AVERAGE(Station& st) {
  const QString caller = QStringLiteral("YIELD_REPORT_AVERAGE - ");
  constexpr int kSizes = 501;  // sizes from the smallest up to 500 above it
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("OPTIONS.MDB"))) {
    Write_Error_Log(st, caller + db.lastError().description);
    return false;
  }
  auto q = db.select(QStringLiteral("SELECT SIZE, YIELD, loads FROM YIELD_REPORT ORDER BY SIZE"));
  if (!q) {
    Write_Error_Log(st, caller + db.lastError().description);
    return false;
  }
  // Both lists are indexed by the distance from the first size read: with a first size of 100,
  // size 103 is entry 3.
  std::vector<double> yieldSum(kSizes, 0);
  std::vector<qint64> loads(kSizes, 0);
  std::optional<qint64> base;
  qint64 last = 0;
  while (q->next()) {
    // Sizes are rounded to whole numbers before they are sorted into entries, so 19.6 and 20.4
    // both add to size 20.
    const qint64 size = qRound64(q->value(0).toDouble());
    if (!base) base = size;
    const qint64 k = size - *base;
    // Rows come in the order of the stored SIZE: sizes kept as text ("100" before "20") or a
    // size that is no number can come after larger ones and would fall below the base.
    if (k < 0) {
      Write_Error_Log(st, caller + "size " + NULL_CHECK(q->value(0)) + " comes after size " +
                              QString::number(*base));
      return false;
    }
    // This must come before the lists are indexed. With a base of 100, size 600 takes the last
    // entry, 500, and 601 ends the run.
    if (k >= kSizes) {
      Write_Error_Log(st, caller + "size " + QString::number(size) + " is more than " +
                              QString::number(kSizes - 1) + " above the smallest");
      return false;
    }
    const qint64 n = q->value(2).toLongLong();
    // Each yield counts once per load: 4 loads at "85.5%" add 3.42 and 6 loads at "90%" add 5.4,
    // so the mean of the size is 8.82 / 10 = 0.882. The file gets this fraction, not a percentage.
    yieldSum[size_t(k)] += Val(q->value(1).toString().remove('%')) / 100.0 * double(n);
    loads[size_t(k)] += n;
    last = k;
  }
  if (!base) {
    Write_Error_Log(st, caller + "YIELD_REPORT has no rows");
    return false;
  }
  QByteArray text;
  // Sizes without a row between two others still get a line, with mean and loads zero, so line k
  // belongs to size base + k. The test for zero loads avoids a division by zero.
  for (qint64 k = 0; k <= last; ++k) {
    const size_t i = size_t(k);
    const double mean = loads[i] != 0 ? yieldSum[i] / double(loads[i]) : 0.0;
    text += (QString::number(*base + k) + ',' + PlainForm(float(mean)) + ',' +
             QString::number(loads[i]) + "\r\n")
                .toLatin1();
  }
  if (!writeFileAtomic(st.files.path(QStringLiteral("YIELD_REPORT_AVG.DAT")), text)) {
    Write_Error_Log(st, caller + "YIELD_REPORT_AVG.DAT could not be written");
    return false;
  }
  return true;
}
