#include "run/fab_sequence_plan.h"

#include "services/codepage.h"

#include "platform/db/database.h"
#include "run/step_tools.h"
#include "services/basic.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"
#include "shell/log_tables.h"

namespace {

const QString kOptions = QStringLiteral("OPTIONS.MDB");
const QString kTable = QStringLiteral("FAB_SEQ");
const QString kLog = QStringLiteral("FAB_SEQUENCE.LOG");

const LogTableLayout& FabSeqLayout() {
  static const LogTableLayout layout{kTable,
                                     {{"LENGTH", ColumnType::Single, 0, {}},
                                      {"FAB", ColumnType::Text, 0, {}},
                                      {"xDATE", ColumnType::DateTime, 0, {}}},
                                     365};
  return layout;
}

// The hole text of a piece's remarks: their second comma field when they hold a comma, else
// the whole remarks, with a closing "\"; nothing when it names no holes.
std::optional<QString> HoleText(const QString& remarks) {
  QString text =
      remarks.contains(',') ? EXTRACT(remarks + ',', 2, QStringLiteral(",")) : remarks.trimmed();
  if (text.isEmpty() || text == QStringLiteral("\\\\") || !text.contains('\\')) return {};
  if (!text.endsWith('\\')) text += '\\';
  return text;
}

// A hole position rounded to three decimals, as the plan stores it.
float HolePosition(double position) {
  return float(MaskedNumber(Format(position, QStringLiteral("##.0##"))).value_or(position));
}

// The plan's rows before they are sorted: position and operation.
struct PlanRow {
  float position;
  QString operation;
};

// Adds the hole rows of one piece whose leading end is at `leadingEnd`. False (with the
// reason) when its hole text has no distance, or a distance is not a number or lies outside
// the piece (below 0 or beyond its length).
bool AddHoles(QList<PlanRow>& rows, const QString& holeText, float leadingEnd, float length,
              float offset, float drillDistance, bool bothHeads, QString& reason) {
  const QStringList fields = DelimitedFields(holeText, QStringLiteral("\\"));
  if (fields.size() < 2) {
    reason = QStringLiteral("hole text without a distance: ") + holeText;
    return false;
  }
  for (int k = 1; k < fields.size(); ++k) {
    const std::optional<double> d = StrictDouble(fields[k]);
    if (!d) {
      reason = QStringLiteral("hole distance not a number: ") + holeText;
      return false;
    }
    // A distance outside the piece would put either head's hole into the piece before it or
    // the one after it.
    if (*d < 0 || *d > double(length)) {
      reason = QStringLiteral("hole distance outside its piece: ") + holeText;
      return false;
    }
    const double base = double(leadingEnd) - double(offset) / 2 + double(drillDistance);
    rows.append({HolePosition(base - *d), QStringLiteral("FAB1")});
    if (bothHeads) rows.append({HolePosition(base - double(length) + *d), QStringLiteral("FAB2")});
  }
  return true;
}

// The whole log is written anew, or the last one kept when the disk refuses it.
void WriteLog(Station& st, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toLatin1() + "\r\n";
  writeFileAtomic(st.files.path(kLog), bytes);
}

}  // namespace

QString Create_FAB_SEQ_TABLE(Station& st, const QString& tableName) {
  return Create_Dated_Options_Table(st, FabSeqLayout(), tableName, true);
}

QString Plan_Fab_Sequence(Station& st, float measuredLength, qint16 rail,
                          const QList<FabSequencePiece>& pieces, QString* failure) {
  const Parameters& p = st.shell.params;
  const float kerf = p.MAT_SAW_KERF[rail];
  const float trim = p.MAT_TRIM[rail];
  const float offset = p.MAT_OFFSET[rail];
  const float drillDistance = p.MIN_CUT_LENGTH[rail] + st.optimizer.MAT_STR_TEMP[rail];
  const bool bothHeads = st.shell.machineRecord.Mfg_Number == Build::Site12;

  auto fail = [&](const QString& reason) {
    Write_Error_Log(st, QStringLiteral("CALCULATE_NZT_RUN: ") + reason);
    if (failure) *failure = reason;
    return QString();
  };

  Create_FAB_SEQ_TABLE(st, kTable);
  Database db;
  if (!st.files.exists(kOptions) || !db.open(st.files.path(kOptions)))
    return fail(QStringLiteral("OPTIONS.MDB cannot be opened"));

  // The log is rewritten on every way out from here, with what the plan got to.
  QStringList log;
  struct LogWriter {
    Station& st;
    QStringList& lines;
    ~LogWriter() { WriteLog(st, lines); }
  } logWriter{st, log};

  const QDateTime now = st.clock().now();
  log << ShortDateText(now) + '-' + LongTimeText(now);
  log << QStringLiteral("Start Length = ") + SingleText(measuredLength) +
             QStringLiteral("/ Kerf =") + SingleText(kerf) + QStringLiteral("/ Trim = ") +
             SingleText(trim) + QStringLiteral("/ Drill Dist =") + SingleText(drillDistance);

  const float load = measuredLength + p.BACKUP_DISTANCE[rail];
  QList<PlanRow> rows{{load, QStringLiteral("LOAD")}};
  float position = measuredLength - trim - kerf;  // the trim cut
  rows.append({position, QStringLiteral("SAW")});
  for (const FabSequencePiece& piece : pieces) {
    log << SingleText(piece.length) + '-' + piece.remarks;
    if (const std::optional<QString> holes = HoleText(piece.remarks)) {
      QString reason;
      if (!AddHoles(rows, *holes, position, piece.length, offset, drillDistance, bothHeads, reason))
        return fail(reason);
    }
    position = position - kerf - piece.length - offset;  // the cut that frees the piece
    rows.append({position, QStringLiteral("SAW")});
  }

  // The working table holds this plan alone; it orders the operations, holes before a cut at
  // the same place.
  const QString table = quoteIdentifier(kTable);
  bool stored = db.transaction() && db.exec(QStringLiteral("DELETE FROM ") + table);
  for (const PlanRow& row : rows)
    stored = stored && db.exec(QStringLiteral("INSERT INTO ") + table +
                                   QStringLiteral(" (LENGTH, FAB) VALUES (?, ?)"),
                               {double(row.position), row.operation});
  if (!stored || !db.commit()) {
    db.rollback();
    return fail(QStringLiteral("FAB_SEQ cannot be written: ") + db.lastError().description);
  }
  auto q = db.select(QStringLiteral("SELECT LENGTH, FAB FROM ") + table +
                     QStringLiteral(" ORDER BY LENGTH DESC, FAB ASC"));
  if (!q) return fail(QStringLiteral("FAB_SEQ cannot be read: ") + db.lastError().description);
  QList<PlanRow> sorted;
  while (q->next()) sorted.append({q->value(0).toFloat(), q->value(1).toString()});
  q.reset();

  QString operations = SingleText(load) + QStringLiteral(",LOAD\\");
  for (int i = 0; i < sorted.size(); ++i) {
    const PlanRow& row = sorted[i];
    if (row.operation == QStringLiteral("LOAD")) continue;
    QString operation = row.operation;
    if (operation == QStringLiteral("FAB1") && i + 1 < sorted.size() &&
        sorted[i + 1].operation == QStringLiteral("FAB2") &&
        sorted[i + 1].position == row.position) {
      operation = QStringLiteral("FAB1FAB2");
      ++i;
    }
    const QString entry = SingleText(row.position) + ',' + operation + '\\';
    operations += entry;
    log << entry;
  }
  return operations;
}

QString CALCULATE_NZT_RUN(Station& st, float measuredLength, qint16 rail, QString* failure) {
  const RailWork& w = st.run.rail[qBound(0, int(rail), 1)];
  QList<FabSequencePiece> pieces;
  for (int i = qMax(0, w.LST_OPT.index); i < w.LST_OPT.count(); ++i)
    pieces.append(
        {steps::machineLength(st, Val(w.LST_OPT.items[i])), w.lst_REMARKS.items.value(i)});
  return Plan_Fab_Sequence(st, measuredLength, rail, pieces, failure);
}

std::optional<QList<FabOperation>> Fab_Operations(const QString& operationList) {
  QList<FabOperation> out;
  if (!operationList.isEmpty() && !operationList.endsWith('\\')) return {};
  const QStringList entries = DelimitedFields(operationList, QStringLiteral("\\"));
  for (const QString& entry : entries) {
    const qsizetype comma = entry.indexOf(',');
    if (comma < 0) return {};
    const std::optional<float> position = StrictSingle(entry.left(comma));
    const QString operation = entry.mid(comma + 1).trimmed();
    if (!position || operation.isEmpty()) return {};
    out.append({*position, operation});
  }
  return out;
}
