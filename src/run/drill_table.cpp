/*
 * Turns the fabrication code in a piece's remarks into a drill string, and decides from it whether
 * the next piece needs drilling before the current cut. The code's number selects a row of the
 * DRILL table, opened afresh for each lookup, and the row's percent and offset lists are merged
 * hole by hole. "0,0,0," means nothing to drill, while empty text means a failure that has been
 * logged.
 */
#include "run/drill_table.h"

#include <cmath>

#include "platform/db/database.h"
#include "run/step_tools.h"
#include "services/basic.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

namespace {

const QString kNoDrilling = QStringLiteral("0,0,0,");

QString withComma(const QString& list) {
  return list.endsWith(',') ? list : list + ',';
}

}  // namespace

// The added "^" lets a remark without one come back whole.
QString Fabrication_Code(const QString& remark) {
  return EXTRACT(remark + '^', 1, QStringLiteral("^"));
}

QString Get_DRILL_Info(Station& st, const QString& code, int rail) {
  const QString trimmed = code.trimmed();
  double number = 0;
  // Skips "FAB" and one separator, so "FAB-12" gives 12; any other code keeps 0 and ends as no
  // drilling.
  if (trimmed.startsWith(QStringLiteral("FAB"))) number = Val(trimmed.mid(4));
  // Checked before rounding, to keep the number within 16 bits: 32767.4 still rounds to 32767, but
  // 32767.5 would become 32768.
  if (std::abs(number) >= 32767.5) {
    Write_Error_Log(st,
                    QStringLiteral("Get_DRILL_Info: fabrication number out of range ") + trimmed);
    return {};
  }
  const qint32 fab = RoundHalfEven(number);
  if (fab == 0) return kNoDrilling;

  Database db;
  if (!db.open(st.files.path(QStringLiteral("Fabrication.mdb")))) {
    Write_Error_Log(st, QStringLiteral("Get_DRILL_Info: ") + db.lastError().description);
    return {};
  }
  const QString offsetColumn =
      rail == 0 ? QStringLiteral("HoleOffset0") : QStringLiteral("HoleOffset1");
  // When several rows share a FabNumber, the lowest rowid wins.
  auto q = db.select(QStringLiteral("SELECT HolePercent, %1 FROM DRILL WHERE FabNumber = ? "
                                    "ORDER BY rowid LIMIT 1")
                         .arg(offsetColumn),
                     {QString::number(fab)});
  if (!q) {
    Write_Error_Log(st, QStringLiteral("Get_DRILL_Info: ") + db.lastError().description);
    return {};
  }
  if (!q->next()) return kNoDrilling;
  const QString percentText = NULL_CHECK(q->value(0));
  QString offsets = NULL_CHECK(q->value(1));
  q.reset();
  if (percentText.isEmpty()) {
    Write_Error_Log(
        st, QStringLiteral("Get_DRILL_Info: no hole percent for FAB ") + QString::number(fab));
    return {};
  }
  const QString percents = withComma(percentText);
  offsets = withComma(offsets.isEmpty() ? QStringLiteral("0") : offsets);

  const QString comma = QStringLiteral(",");
  const int holes = qMax(1, int(DelimitedFields(percents, comma).size()));
  const QStringList offsetValues = DelimitedFields(offsets, comma);
  QString holesText;
  // A hole without an offset of its own takes the list's first: an empty column is 0 for every
  // hole, and a single offset serves them all. Every hole keeps its two fields, so the holes
  // after it are read where they stand.
  for (int k = 1; k <= holes; ++k)
    holesText +=
        PlainForm(Val(EXTRACT(percents, k, comma)) / 100) + comma +
        (k <= offsetValues.size() ? EXTRACT(offsets, k, comma) : EXTRACT(offsets, 1, comma)) +
        comma;
  // The first hole alone decides: with its percent and offset both 0 the count is written as 0,
  // though the hole fields still follow.
  const bool drilled =
      Val(EXTRACT(percents, 1, comma)) != 0 || Val(EXTRACT(offsets, 1, comma)) != 0;
  return (drilled ? QString::number(holes) : QStringLiteral("0")) + comma + holesText;
}

bool EARLYDrillCheck(Station& st, int rail) {
  if (rail < 0 || rail > 1) return false;
  RailWork& w = st.run.rail[rail];
  const QString comma = QStringLiteral(",");
  const int i = w.LST_OPT.index;
  if (i < 0 || i >= w.LST_OPT.count() || i >= w.lst_REMARKS.count()) return false;

  w.DRILL_INFO = Get_DRILL_Info(st, Fabrication_Code(w.lst_REMARKS.items[i]), rail);
  if (i + 1 == w.LST_OPT.count() || Val(EXTRACT(w.DRILL_INFO, 1, comma)) == 0) return false;
  if (i + 1 >= w.lst_REMARKS.count()) return false;

  // Overwrites the current piece's string, so a caller needing that one must look it up again.
  w.DRILL_INFO = Get_DRILL_Info(st, Fabrication_Code(w.lst_REMARKS.items[i + 1]), rail);
  double count = Val(EXTRACT(w.DRILL_INFO, 1, comma));
  const float f = float(Val(EXTRACT(w.DRILL_INFO, 2, comma)));
  const float o = float(Val(EXTRACT(w.DRILL_INFO, 3, comma)));
  if (f == 0 && o == 0) count = 0;
  if (count == 0) return false;

  // Holes and the saw are measured in inches, whatever unit the list holds.
  const Parameters& p = st.shell.params;
  const float L = steps::nextPieceLength(st, rail);
  // With L = 40, f = 0.25, o = 1 and a kerf of 0.125 the reach is 11.125, early for a minimum of
  // 12; a reach equal to the minimum is not early.
  const float reach = L * f + o + p.MAT_SAW_KERF[rail];
  return reach < p.MIN_CUT_LENGTH[rail];
}
