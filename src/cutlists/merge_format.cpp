#include "cutlists/merge_format.h"

#include <QFile>

#include "cutlists/merge_files.h"
#include "cutlists/order_notch.h"
#include "services/basic.h"
#include "services/station.h"
#include "services/text.h"
#include "shell/param_io.h"
#include "shell/parameters.h"

namespace {

const QStringList kColumnNames{
    QStringLiteral("Part Name"), QStringLiteral("Finish"),  QStringLiteral("Length"),
    QStringLiteral("Quantity"),  QStringLiteral("Order #"), QStringLiteral("Machine #"),
    QStringLiteral("Bin Data"),  QStringLiteral("Remarks"), QStringLiteral("Batch")};

MergeFormatError notWhole(const QString& control, const QString& what, const QString& text) {
  return {control, QStringLiteral("%1: \"%2\" IS NOT A WHOLE NUMBER.").arg(what.toUpper(), text)};
}

// A text setting as its parameter file gives it back at the next start: written as a field
// of a line in the file's code page, read as the field of that line.
QString keptText(const QString& text, const QString& separator) {
  const QString line = fromCp1252(toCp1252(textField(text, separator) + separator));
  return EXTRACT(splitLines(line).value(0), 1, separator);
}

// A text the file would give back otherwise is refused: saved, it would change at the next
// start (a delimiter "~" would become none, a machine number "1,2" machine 12).
std::optional<MergeFormatError> notKept(const QString& control, const QString& what,
                                        const QString& text, const QString& separator) {
  const QString kept = keptText(text, separator);
  if (kept == text) return std::nullopt;
  return MergeFormatError{
      control, QStringLiteral("%1: \"%2\" CANNOT BE SAVED; THE SETTINGS FILE WOULD KEEP \"%3\".")
                   .arg(what, text, kept)};
}

// A count of the bin boxes: its value as a whole number (a text without one gives 0).
qint16 countOf(const QString& text) {
  const double v = Val(text);
  return qint16(v < 0 ? 0 : v > 32767 ? 32767 : RoundHalfEven(v));
}

}  // namespace

const QStringList& mergeFormatNames() {
  static const QStringList names{QStringLiteral("Fixed Length Fields"),
                                 QStringLiteral("Delimited Fields"),
                                 QStringLiteral("REMOTE FILES")};
  return names;
}

MergeFormatForm loadMergeFormat(Parameters& p) {
  if (p.DELETE_AFTER_MERGE > 1) p.DELETE_AFTER_MERGE = 0;
  MergeFormatForm form;
  form.machineNo = p.MERGE_MACHINE_NO;
  form.deleteAfterMerge = p.DELETE_AFTER_MERGE == 1;
  form.slotCount = QString::number(p.BIN_SLOTS);
  form.rowCount = QString::number(p.BIN_ROWS);
  form.assignBins = p.BIN_SLOTS != 0;
  if (form.assignBins) {
    form.slotCount = atLeastOne(form.slotCount);
    form.rowCount = atLeastOne(form.rowCount);
  }
  form.format = p.MERGE_TYPE >= 0 && p.MERGE_TYPE <= 2 ? mergeFormatNames().at(p.MERGE_TYPE)
                                                       : QString::number(p.MERGE_TYPE);
  if (p.MERGE_TYPE == 1) form.delimiter = p.MERGE_DELIMITER;
  for (int c = 0; c < 9; ++c) {
    form.field[c] = QString::number(p.MERGE_FIELD[c]);
    form.size[c] = QString::number(p.MERGE_SIZE[c]);
  }
  form.mask = p.MERGE_MASK;
  return form;
}

std::optional<qint16> mergeTypeOf(const QString& format) {
  for (int i = 0; i < mergeFormatNames().size(); ++i)
    if (format.trimmed().compare(mergeFormatNames().at(i), Qt::CaseInsensitive) == 0)
      return qint16(i);
  return StrictInteger(format);
}

MergeFormatLayout mergeFormatLayout(const QString& format) {
  MergeFormatLayout layout;
  if (format.compare(mergeFormatNames().at(0), Qt::CaseInsensitive) == 0) {
    layout.sizes = true;
  } else if (format.compare(mergeFormatNames().at(2), Qt::CaseInsensitive) == 0) {
    layout.mask = QStringLiteral("*.wnd");
  } else {
    layout.delimiter = true;
  }
  return layout;
}

QString atLeastOne(const QString& count) {
  return Val(count) <= 0 ? QStringLiteral("1") : count;
}

std::optional<MergeFormatError> applyMergeFormat(const MergeFormatForm& form, Parameters& p) {
  // Everything is read before anything is taken, so a bad box changes no setting. Blanks
  // around the machine number and the mask mean nothing; around a delimiter they are part of
  // it.
  const QString machineNo = form.machineNo.trimmed(), mask = form.mask.trimmed();
  if (auto error = notKept(QStringLiteral("Text4"), QStringLiteral("MACHINE NUMBER"), machineNo,
                           QStringLiteral(",")))
    return error;
  const auto type = mergeTypeOf(form.format);
  if (!type) return notWhole(QStringLiteral("Combo2"), QStringLiteral("FORMAT"), form.format);
  std::array<qint16, 9> field{}, size{};
  for (int c = 0; c < 9; ++c) {
    const auto f = StrictInteger(form.field[c]);
    if (!f)
      return notWhole(QStringLiteral("Combo6(%1)").arg(c), kColumnNames.at(c) + " FIELD",
                      form.field[c]);
    const auto s = StrictInteger(form.size[c]);
    if (!s)
      return notWhole(QStringLiteral("Text3(%1)").arg(c), kColumnNames.at(c) + " SIZE",
                      form.size[c]);
    field[c] = *f;
    size[c] = *s;
  }
  const QString tilde = QStringLiteral("~");
  if (auto error =
          notKept(QStringLiteral("Combo1"), QStringLiteral("DELIMITER"), form.delimiter, tilde))
    return error;
  if (auto error = notKept(QStringLiteral("Combo5"), QStringLiteral("FILE EXTENSION"), mask, tilde))
    return error;
  p.DELETE_AFTER_MERGE = form.deleteAfterMerge ? 1 : 0;
  p.MERGE_MACHINE_NO = machineNo;
  p.MERGE_TYPE = *type;
  p.BIN_SLOTS = form.assignBins ? countOf(atLeastOne(form.slotCount)) : 0;
  p.BIN_ROWS = form.assignBins ? countOf(atLeastOne(form.rowCount)) : 0;
  p.MERGE_DELIMITER = form.delimiter;
  p.MERGE_FIELD = field;
  p.MERGE_SIZE = size;
  p.MERGE_MASK = mask;
  return std::nullopt;
}

std::optional<MergeTest> testMergeFile(Station& st, const MergeFormatForm& form,
                                       const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  if (file.size() > kMaxOrderFileBytes) {
    MergeTest test;
    test.error = QStringLiteral("THE FILE HOLDS %1 MB, MORE THAN AN ORDER FILE CAN (%2 MB).")
                     .arg(file.size() >> 20)
                     .arg(kMaxOrderFileBytes >> 20);
    return test;
  }
  const QByteArray bytes = file.readAll();
  // Read as the import reads it: a byte-order mark and the DOS end-of-file mark are no data.
  QStringList lines = orderFileLines(bytes);
  MergeTest test;
  test.firstLine = lines.value(0).left(255);
  // Build code 13 names the list after the first line, which holds no order.
  if (st.shell.machineRecord.Mfg_Number == Build::Site13 && !lines.isEmpty()) lines.removeFirst();

  Parameters p = st.shell.params;
  if (const auto error = applyMergeFormat(form, p)) {
    test.error = error->message;
    return test;
  }
  const OrderFormat format = importFormat(st, p);
  NotchRun notches;
  notches.cutback = p.CUTBACK;
  const OrderParse parse = parseOrderFile(p.MERGE_TYPE, bytes, lines, path, format, notches);
  if (!parse.ok()) {
    test.error = (parse.errorLine > 0 ? parse.errorUnit + u' ' + QString::number(parse.errorLine) +
                                            QStringLiteral(": ")
                                      : QString()) +
                 parse.error;
  } else if (parse.otherMachine) {
    test.error = QStringLiteral("THE FILE IS FOR ANOTHER MACHINE.");
  } else if (parse.rows.empty()) {
    test.error = QStringLiteral("THESE SETTINGS READ NO ROW FROM THE FILE.");
  } else {
    const CUTLIST_RECORD& r = parse.rows.front();
    test.columns = {r.NAME,
                    r.FINISH,
                    Format(r.LENGTH, QStringLiteral("###.00#")),
                    QString::number(r.QTY),
                    r.ORDER,
                    QString::number(r.MACHINE),
                    r.BIN_INFO,
                    r.REMARKS,
                    r.BATCH};
  }
  return test;
}
