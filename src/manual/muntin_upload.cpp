#include "manual/muntin_upload.h"

#include <algorithm>

#include "services/basic.h"
#include "services/codepage.h"
#include "services/text.h"
#include "services/vromsg.h"

QString Muntin_Record_Separator() {
  return QString(cp1252Char(250));
}

namespace {

QString segment(double x1, double y1, double x2, double y2) {
  return QStringList{PlainForm(x1), PlainForm(y1), PlainForm(x2), PlainForm(y2)}.join(u',');
}

// Field n (from 1) of a comma-separated record; a missing field is empty.
QString field(const QString& record, int n) {
  const QStringList f = record.split(u',');
  return n >= 1 && n <= f.size() ? f[n - 1].trimmed() : QString();
}

QStringList notchDistances(const QString& remarks) {
  QStringList fields = remarks.split(u'\\');
  QStringList out;
  for (qsizetype i = 1; i + 1 < fields.size(); ++i)
    if (!fields[i].trimmed().isEmpty()) out << fields[i].trimmed();
  return out;
}

}  // namespace

MuntinUploadLists Muntin_Upload_Lists(const MuntinWindow& w, const MuntinStyle& style,
                                      const QString& lengthFormat) {
  const QString sep = Muntin_Record_Separator();
  const double W = w.width, H = w.height;
  // Records 1 to 10: the outline, the glazing size and, an inch inside it, the glass.
  QStringList outline{QStringLiteral("BO"),
                      segment(0, 0, W, 0),
                      segment(W, 0, W, H),
                      segment(W, H, 0, H),
                      segment(0, H, 0, 0),
                      segment(1, 1, W - 1, 1),
                      segment(W - 1, 1, W - 1, H - 1),
                      segment(W - 1, H - 1, 1, H - 1),
                      segment(1, H - 1, 1, 1),
                      QStringLiteral("EO")};
  // Each row of the calculator is one bar, in the calculator's order: in notch style the
  // horizontal bars, then the vertical ones; in fish-mouth style the horizontal pieces lite
  // by lite, then the vertical bars.
  const int nh = std::max(1, w.litesWide), nv = std::max(1, w.litesHigh);
  QList<QString> shapes;
  if (!style.fishMouth) {
    for (int j = 1; j < nv; ++j) shapes << segment(0, H * j / nv, W, H * j / nv);
  } else {
    for (int c = 1; c <= nh; ++c)
      for (int j = 1; j < nv; ++j)
        shapes << segment(W * (c - 1) / nh, H * j / nv, W * c / nh, H * j / nv);
  }
  for (int i = 1; i < nh; ++i) shapes << segment(W * i / nh, 0, W * i / nh, H);

  const std::vector<CUTLIST_RECORD> rows = muntinRows(w, style, lengthFormat);
  const QString name = w.order.trimmed().isEmpty() ? w.part : w.order;
  QString muntins;
  for (size_t k = 0; k < rows.size(); ++k) {
    const QStringList d = notchDistances(rows[k].REMARKS);
    // A bar that no other bar crosses (a fish-mouth piece, a bar of a single row of lites)
    // runs from end to end: a spacing of 0 would end the window at it.
    const QString spacing = d.isEmpty() ? PlainForm(rows[k].LENGTH) : d.last();
    muntins += QStringList{QString::number(k + 1),
                           QString::number(d.size()),
                           PlainForm(rows[k].LENGTH),
                           spacing,
                           QString(),
                           PlainForm(W),
                           PlainForm(H),
                           QString(),
                           QString(),
                           name}
                   .join(u',') +
               sep;
    outline << QStringLiteral("BM") << shapes.value(qsizetype(k)) << QStringLiteral("EM");
  }
  return {outline.join(sep) + sep, muntins};
}

MuntinUpload::MuntinUpload(QString outlineList, QString muntinList)
    : outline_(std::move(outlineList)), muntins_(std::move(muntinList)) {
  outlineRecords_ = outline_.split(Muntin_Record_Separator());
}

bool MuntinUpload::move(bool metric, float unitFactor) {
  // The drawing's scale: the largest x and y of every segment, made equal.
  double maxX = 0, maxY = 0;
  for (const QString& r : outlineRecords_) {
    const QString t = r.trimmed();
    if (t.isEmpty() || t == QLatin1String("BO") || t == QLatin1String("EO") ||
        t == QLatin1String("BM") || t == QLatin1String("EM"))
      continue;
    maxX = std::max({maxX, Val(field(t, 1)), Val(field(t, 3))});
    maxY = std::max({maxY, Val(field(t, 2)), Val(field(t, 4))});
  }
  maxX = maxY = std::max(maxX, maxY);
  const double scaleX = maxX > 0 ? (kDrawingSize - 0.25) / maxX : 0;
  const double scaleY = maxY > 0 ? (kDrawingSize - 0.25) / maxY : 0;

  if (number == 0) {
    number = 1;
    nextRecord = 10;
  } else {
    ++number;
  }
  Label3 = QStringLiteral("Notching Muntin ") + Format(number, QStringLiteral("#0"));
  QString list = muntins_;
  muntinCount = Vvcount_(list, Muntin_Record_Separator());
  Text4 = QStringLiteral("Number of Muntins=") + Format(muntinCount, QStringLiteral("#0"));

  const QString record = EXTRACT(muntins_, number, Muntin_Record_Separator());
  const bool inRange = number <= muntinCount;
  const QString r = inRange ? record : QString();
  Text2 = QStringLiteral("Width=") + Format(Val(field(r, 6)), QStringLiteral("#0.00"));
  Text3 = QStringLiteral("Height=") + Format(Val(field(r, 7)), QStringLiteral("#0.00"));
  Text1 = field(r, 10);
  if (number == 1) windowName = Text1;
  double length = Val(field(r, 3)), spacing = Val(field(r, 4));
  if (!metric) {
    Text5 =
        QStringLiteral("Length=") + Format(length, QStringLiteral("#0.000")) + QStringLiteral("in");
    Text6 = QStringLiteral("Spacing=") + Format(spacing, QStringLiteral("#0.000")) +
            QStringLiteral("in");
  } else {
    // The muntin's lengths are inches like every stored length; millimetres are shown.
    length *= unitFactor;
    spacing *= unitFactor;
    Text5 =
        QStringLiteral("Length=") + Format(length, QStringLiteral("#0.0")) + QStringLiteral("mm");
    Text6 =
        QStringLiteral("Spacing=") + Format(spacing, QStringLiteral("#0.0")) + QStringLiteral("mm");
  }
  if (inRange) Label2 = QStringLiteral("      Muntin=") + Format(number, QStringLiteral("#0"));
  if (!inRange) return true;

  // Draw the muntin: the records up to its end marker; the outline and the markers are not
  // drawn.
  bool inOutline = false;
  while (nextRecord >= 1 && nextRecord <= outlineRecords_.size()) {
    const QString t = outlineRecords_[nextRecord - 1].trimmed();
    ++nextRecord;
    if (t == QLatin1String("BO")) {
      inOutline = true;
      continue;
    }
    if (t == QLatin1String("EO")) {
      inOutline = false;
      continue;
    }
    if (t == QLatin1String("EM")) break;
    if (t == QLatin1String("BM") || t.isEmpty() || inOutline) continue;
    const auto px = [&](double x) { return x * scaleX + 0.1; };
    const auto py = [&](double y) { return (maxY - y) * scaleY + 0.1; };
    drawn << MuntinLine{QLineF(px(Val(field(t, 1))), py(Val(field(t, 2))), px(Val(field(t, 3))),
                               py(Val(field(t, 4)))),
                        wincolor::Green};
  }
  if (spacing == 0) return true;
  Label5 = QStringLiteral("Muntin #") + Format(number, QStringLiteral("#0"));
  Label3 = QStringLiteral("Press Button to continue");
  return false;
}

QString Muntin_Position_Text(double inches, bool metric, float unitFactor) {
  if (metric)
    return QStringLiteral(" Pos = ") + Format(inches * unitFactor, QStringLiteral("0.0")) +
           QStringLiteral("mm");
  return QStringLiteral(" Pos = ") + Format(inches, QStringLiteral("0.0000")) +
         QStringLiteral(" in");
}
