#include "scripts/fabrication.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

#include "machine/isa_board.h"
#include "scripts/runners.h"
#include "scripts/script_file.h"
#include "services/basic.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"

namespace {

// The build whose rows start 3 inches in and whose tool 4 gets extra end operations.
bool RowBuild(Station& st) {
  const MACHINE_RECORD& r = st.shell.machineRecord;
  return r.Mfg_Number == Build::Site10 && r.Machine_TYPE == 0;
}

double Round4(double value) {
  return std::round(value * 10000.0) / 10000.0;
}

bool Same3(double a, double b) {
  return std::llround(a * 1000.0) == std::llround(b * 1000.0);
}

}  // namespace

FabPlan Fabrication_Plan(Station& st, QString& strFAB, const QString& strLEN, float PIVOT_OFFSET) {
  FabPlan plan;
  Parameters& p = st.shell.params;
  const MACHINE_RECORD& r = st.shell.machineRecord;
  if (r.Machine_TYPE == 3 && r.Mfg_Number == Build::Site10) p.RECORD_DELIM = ":";
  const QString recordDelim = p.RECORD_DELIM.isEmpty() ? QStringLiteral(",") : p.RECORD_DELIM;
  const QString fabDelim = p.FAB_DELIM.isEmpty() ? QStringLiteral("\\") : p.FAB_DELIM;
  if (!strFAB.endsWith(recordDelim)) strFAB += recordDelim;

  const auto length = StrictDouble(strLEN.trimmed());
  if (!length) {
    plan.error = "PIECE LENGTH \"" + strLEN + "\" IS NOT A NUMBER";
    return plan;
  }
  const double L = *length;
  const double pivot = PIVOT_OFFSET;

  struct Record {
    int tool;
    QString toolText;
    QString code;
  };
  std::vector<Record> rows, percents;
  std::vector<FabOperation> ops;
  for (const QString& record : strFAB.split(recordDelim)) {
    if (record.trimmed().isEmpty()) continue;
    const QStringList fields = record.split(fabDelim);
    // The tool number only ever names a tool script FAB1.scr to FAB10.scr.
    const QString toolText = fields[0].trimmed();
    const auto tool = StrictInteger(toolText);
    if (!tool || *tool < 1 || *tool > 10) {
      plan.error = "FABRICATION RECORD \"" + record + "\" HAS NO TOOL 1 TO 10";
      return plan;
    }
    const QString code = fields.size() > 1 ? fields[1].trimmed() : QString();
    const double offset = p.FAB_TOOL_OFFSET[size_t(*tool)];
    if (record.contains('@')) {
      rows.push_back({*tool, toolText, code});
    } else if (record.contains('%')) {
      percents.push_back({*tool, toolText, code});
    } else {
      // A place outside the piece lies in the piece before it or in the stock after it: it is
      // passed over, like a percentage or a row beyond the piece.
      const double place = record.contains('E') ? L + Val(QString(code).remove('E')) : Val(code);
      if (place >= 0 && place <= L) ops.push_back({*tool, place + offset + pivot, toolText});
    }
  }

  for (const Record& row : rows) {
    const double offset = p.FAB_TOOL_OFFSET[size_t(row.tool)];
    const double spacing = Val(row.code.mid(1));
    if (!(spacing > 0)) continue;
    const qint32 n = RoundHalfEven(L / spacing);
    const double endValue = L - offset - 0.25;
    for (qint32 k = 1; k <= n; ++k) {
      double hole = spacing * k;
      bool last = k == n;
      if (RowBuild(st)) {
        hole = std::max(3.0 + spacing * k, 3.0);
        if (hole > endValue) {
          hole = endValue;
          last = true;
        }
        if (row.tool == 4) {
          if (k == 1 && !Same3(hole, 3.0)) ops.push_back({4, 3.0 + offset + pivot, row.toolText});
          if (last && !Same3(hole, endValue)) ops.push_back({4, L - 0.25 + pivot, row.toolText});
        }
      } else if (hole > L) {
        break;  // beyond the piece, like a percentage beyond it
      }
      ops.push_back({row.tool, hole + offset + pivot, row.toolText});
      if (last) break;
    }
  }

  for (const Record& record : percents) {
    const QString& code = record.code;
    double own = 0;
    if (const qsizetype minus = code.indexOf('-'); minus >= 0)
      own = -Val(code.mid(minus + 1));
    else if (const qsizetype plus = code.indexOf('+'); plus >= 0)
      own = Val(code.mid(plus + 1));
    const double percent = Val(code.left(code.indexOf('%')));
    const double position = percent / 100.0 * L + own;
    if (position < 0 || position > L) continue;
    ops.push_back(
        {record.tool, position + p.FAB_TOOL_OFFSET[size_t(record.tool)] + pivot, record.toolText});
  }

  std::stable_sort(ops.begin(), ops.end(), [](const FabOperation& a, const FabOperation& b) {
    return a.position < b.position;
  });
  plan.operations = std::move(ops);
  return plan;
}

qint16 Run_Fabrication(Station& st, QString& strFAB, const QString& strLEN, float PIVOT_OFFSET) {
  if (strFAB.size() <= 2) return 0;
  const FabPlan plan = Fabrication_Plan(st, strFAB, strLEN, PIVOT_OFFSET);
  if (!plan.error.isEmpty()) {
    Write_Error_Log(st, "Run_Fabrication: " + plan.error);
    MsgBox(st.dialogs(), "Unable to complete Fabrication\r\n" + plan.error, msgbox::Critical);
    return 0;
  }
  // Without its move script every tool would work wherever the axis happens to stand, and an
  // operation without its tool's script would be passed over as if it were done: no tool
  // works until every script is there.
  QStringList scripts{QStringLiteral("move0.scr")};
  for (const FabOperation& op : plan.operations) {
    const QString tool = "FAB" + op.toolText + ".scr";
    if (!scripts.contains(tool)) scripts << tool;
  }
  if (const auto missing = First_Missing_Script(st, scripts)) {
    Write_Error_Log(st, "Run_Fabrication: no " + *missing);
    MsgBox(st.dialogs(), "Unable to complete Fabrication\r\nNO SCRIPT " + *missing,
           msgbox::Critical);
    return 0;
  }
  Parameters& p = st.shell.params;
  MachineState& m = st.machine;
  const double count = Read_ENCODER(st, 0).value_or(0);
  const double travelled = p.STEPINCH[0] != 0 ? std::fabs(count / p.STEPINCH[0]) : 0;
  const double reference = p.MINDIM[0] + travelled - p.MAT_SAW_KERF[0];

  // A tool-4 operation of the row build positions with a coarse tolerance; the
  // material's own tolerance is back after every operation.
  const float tolerance = p.MAT_TOLERANCE[0];
  qint16 result = -1;
  for (const FabOperation& op : plan.operations) {
    m.AXIS_TARGET[0] = float(Round4(reference - op.position));
    if (m.AXIS_TARGET[0] < p.MINDIM[0]) {
      MsgBox(st.dialogs(), "Unable to complete Fabrication Move\r\nPosition too small.");
      result = 0;
      continue;
    }
    if (RowBuild(st) && op.tool == 4) p.MAT_TOLERANCE[0] = 0.25f;
    READ_SCRIPT(st, QStringLiteral("move0.scr"), 0);
    READ_SCRIPT(st, "FAB" + op.toolText + ".scr", 0);
    p.MAT_TOLERANCE[0] = tolerance;
  }
  if (m.AXIS_HALT[0] == 1) result = 0;
  return result;
}
