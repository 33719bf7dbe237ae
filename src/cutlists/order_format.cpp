/*
 * Gathers what the order parsers need from the merge settings, the machine record and the marker
 * files, so that they can work without the Station. It also holds two helpers they share: the step
 * from one bin label to the next, and the way a failed parse is emptied and marked.
 */
#include "cutlists/order_format.h"

#include "cutlists/order_fields.h"
#include "services/codepage.h"
#include "services/station.h"
#include "shell/schema.h"

QString mergeDelimiterText(const QString& setting) {
  bool ok = false;
  const int code = setting.trimmed().toInt(&ok);
  // Trimming serves only this test; other settings come back untouched, so a blank can be a
  // delimiter. "220" becomes one character, while "44" stays the two-character text.
  if (ok && code > 200 && code < 256) return QString(cp1252Char(code));
  return setting;
}

QString GEt_Next_Bin(const QString& label, qint16 binSlots, qint16 binRows, qint16 buildCode) {
  const QString first = QStringLiteral("CRT 1-A-0");
  QString l = label;
  if (l == QStringLiteral("0") || l.isEmpty()) l = first;
  // Labels of build code 10 carry no "CRT ", but the rack number is read after four characters, so
  // the prefix is put back first.
  if (buildCode == Build::Site10 && l != first) l = QStringLiteral("CRT ") + l;
  l += u'-';
  const QString rackField = orderField(l, 1, QStringLiteral("-"));
  const QString rowField = orderField(l, 2, QStringLiteral("-"));
  qint32 rack = qint32(leadingValue(rackField.mid(4)));
  qint32 slot = qint32(leadingValue(orderField(l, 3, QStringLiteral("-")))) + 1;
  int row = 0;
  // Rows past Z go on with the characters after it ("[" is row 27), as they were written.
  if (!rowField.isEmpty() && rowField.at(0) >= u'A') row = rowField.at(0).unicode() - u'A';
  // With 10 slots and 2 rows, "CRT 1 - A-10" is followed by "CRT 1 - B-1", and "CRT 1 - B-10" by
  // "CRT 2 - A-1".
  if (slot > binSlots) {
    slot = 1;
    ++row;
    if (row > binRows - 1) {
      ++rack;
      row = 0;
    }
  }
  QString out = buildCode == Build::Site10 ? QString() : QStringLiteral("CRT ");
  return out + QString::number(rack) + QStringLiteral(" - ") + QChar(u'A' + row) + u'-' +
         QString::number(slot);
}

QString GEt_Next_Bin(Station& st, const QString& label) {
  const auto& p = st.shell.params;
  return GEt_Next_Bin(label, p.BIN_SLOTS, p.BIN_ROWS, st.shell.machineRecord.Mfg_Number);
}

namespace {

std::optional<QString> firstLine(const QString& path) {
  const auto text = readTextFile(path);
  if (!text) return std::nullopt;
  const QStringList lines = splitLines(*text);
  return lines.isEmpty() ? QString() : lines.first();
}

}  // namespace

OrderFormat orderFormatFrom(Station& st) {
  return orderFormatFrom(st, st.shell.params);
}

// Only the merge settings come from p; the machine record and marker files are the station's. The
// material and batch size callbacks are left unset, so MERGE_FIXED tests firstGroup before calling
// it.
OrderFormat orderFormatFrom(Station& st, const Parameters& p) {
  const auto& m = st.shell.machineRecord;
  OrderFormat f;
  f.buildCode = m.Mfg_Number;
  f.machineType = m.Machine_TYPE;
  f.demo = st.shell.DEMO != 0;
  f.decimalDisplay = m.Decimal_Flag != 0 || p.METRIC != 0;
  f.mask = p.MERGE_MASK;
  f.field = p.MERGE_FIELD;
  f.size = p.MERGE_SIZE;
  f.delimiter = mergeDelimiterText(p.MERGE_DELIMITER);
  f.machineNo = p.MERGE_MACHINE_NO.isEmpty() ? QStringLiteral("0") : p.MERGE_MACHINE_NO;
  f.binSlots = p.BIN_SLOTS;
  f.binRows = p.BIN_ROWS;
  f.unitFactor = p.unitFactor();
  f.metric = p.METRIC != 0;
  f.cutback = p.CUTBACK;
  f.assignBin = st.files.exists(QStringLiteral("ini\\assign_bin.ini"));
  f.kpl = st.files.exists(QStringLiteral("KPL.txt"));
  f.holwend = st.files.exists(QStringLiteral("HOLWEND.TXT"));
  f.skipLine = st.files.exists(QStringLiteral("SKIP_LINE.txt"));
  f.noP = st.files.exists(QStringLiteral("NO_P.txt"));
  // A marker file that exists but cannot be read gives an empty line, so a set value still means
  // the file is there.
  if (st.files.exists(QStringLiteral("match.txt")))
    f.matchLine = firstLine(st.files.path(QStringLiteral("match.txt"))).value_or(QString());
  if (st.files.exists(QStringLiteral("ini\\BATCH_SIZE.ini")))
    f.batchSizeLine =
        firstLine(st.files.path(QStringLiteral("ini\\BATCH_SIZE.ini"))).value_or(QString());
  if (f.buildCode == Build::Site10) f.stationMachineNo = Get_Machine_No(st);
  return f;
}

// Empties what was gathered so that no part of a bad file is used. The reason must not be empty,
// because ok() looks only at error.
void OrderParse::fail(int place, const QString& why, const QString& unit) {
  rows.clear();
  binLocations.clear();
  notices.clear();
  errorLine = place;
  errorUnit = unit;
  error = why;
}
