#include "cutlists/muntin_grid.h"

#include <limits>

#include "services/basic.h"

namespace {

class Rows {
 public:
  Rows(const MuntinWindow& w, const QString& lengthFormat) : w_(w), format_(lengthFormat) {}

  QString text(double x) const { return Format(x, format_); }
  float length(double x) const { return float(Val(text(x))); }

  void add(int count, qint16 qty, double length, const QString& remarks) {
    for (int i = 0; i < count; ++i) {
      CUTLIST_RECORD r;
      r.NAME = w_.part;
      r.FINISH = w_.finish;
      r.ORDER = w_.order;
      r.MACHINE = 1;
      r.BIN_INFO = w_.bin.trimmed();
      r.QTY = qty;
      r.QTY_CUT = 0;
      r.LENGTH = this->length(length);
      r.REMARKS = remarks;
      rows_.push_back(r);
    }
  }

  // Notch style: a bar of length `l` crossed by `lites` - 1 bars spread evenly.
  QString evenNotches(double l, int lites) const {
    if (lites <= 1) return QStringLiteral("\\\\");
    if (lites == 2) return u'\\' + text(l / 2) + u'\\';
    const double s = (l + w_.gridWidth) / lites;
    QString list = u'\\' + text(s - w_.gridWidth / 2) + u'\\';
    for (int i = 0; i < lites - 2; ++i) list += text(s) + u'\\';
    return list;
  }

  std::vector<CUTLIST_RECORD> take() { return std::move(rows_); }

 private:
  const MuntinWindow& w_;
  const QString& format_;
  std::vector<CUTLIST_RECORD> rows_;
};

}  // namespace

std::optional<MuntinRefusal> checkMuntinWindow(const MuntinWindow& w, const MuntinStyle& style) {
  if (w.width <= 0) return MuntinRefusal{QStringLiteral("PLEASE ENTER WIDTH"), "txtWidth"};
  if (w.height <= 0) return MuntinRefusal{QStringLiteral("PLEASE ENTER HEIGHT"), "txtHeight"};
  if (w.litesHigh < 1)
    return MuntinRefusal{QStringLiteral("PLEASE ENTER THE NUMBER OF VERTICAL LITES"),
                         "txtVertLites"};
  if (w.litesWide < 1)
    return MuntinRefusal{QStringLiteral("PLEASE ENTER THE NUMBER OF HORIZONTAL LITES"),
                         "txtHorzLites"};
  if (w.litesWide == 1 && w.litesHigh == 1)
    return MuntinRefusal{QStringLiteral("BOTH HORIZONTAL AND VERTICAL LITES CANNOT BE ONE"),
                         "txtHorzLites"};
  if (style.fishMouth) {
    if (w.gridDeduct <= 0)
      return MuntinRefusal{QStringLiteral("PLEASE ENTER THE MUNTIN DEDUCTION"), "txtBarDeduct"};
    if (w.gridWidth <= 0 && !style.equalLength)
      return MuntinRefusal{QStringLiteral("PLEASE ENTER THE MUNTIN WIDTH"), "txtGridWidth"};
  }
  return std::nullopt;
}

std::vector<CUTLIST_RECORD> muntinRows(const MuntinWindow& w, const MuntinStyle& style,
                                       const QString& lengthFormat) {
  Rows rows(w, lengthFormat);
  const int nh = w.litesWide, nv = w.litesHigh;
  const qint16 q = qint16(w.quantity);
  const double across = w.width - w.cutback - w.widthOffset;
  const double down = w.height - w.cutback - w.heightOffset;
  if (!style.fishMouth) {
    // Every bar runs the full visible size and is notched where the bars cross.
    rows.add(nv - 1, q, across, rows.evenNotches(across, nh));
    rows.add(nh - 1, q, down, rows.evenNotches(down, nv));
    return rows.take();
  }

  // Fish mouth: the vertical bars run the full height; the horizontal bars are pieces that
  // fit between them, one per lite.
  const bool equalLite = !style.equalLength;
  const double v = equalLite ? (down - (nv - 1) * w.gridWidth) / nv : down / nv;
  const double lite =
      equalLite ? (across - (nh - 1) * w.gridWidth) / nh : (across - (nh - 1) * w.gridDeduct) / nh;
  const double overlap = w.gridWidth - w.gridDeduct;
  for (int c = 1; c <= nh; ++c) {
    double piece = lite;
    if (equalLite) piece += c == 1 || c == nh ? overlap / 2 : overlap;
    rows.add(nv - 1, 1, piece, QStringLiteral("\\"));
  }
  QString notches = QStringLiteral("\\\\");
  if (nv > 1) {
    notches = QStringLiteral("\\");
    for (int i = 0; i < nv - 1; ++i) {
      const double d = !equalLite ? v : i == 0 ? v + w.gridWidth / 2 : v + w.gridWidth;
      notches += rows.text(d) + u'\\';
    }
  }
  rows.add(nh - 1, q, w.height - w.cutback, notches);
  return rows.take();
}

QString muntinMisfit(const MuntinWindow& w) {
  // The list's quantities are 16-bit: a larger one would wrap round to another quantity.
  if (w.quantity > std::numeric_limits<qint16>::max())
    return QStringLiteral("THE QUANTITY %1 IS TOO LARGE.").arg(w.quantity);
  if (w.quantity < 0) return QStringLiteral("THE QUANTITY %1 IS BELOW 0.").arg(w.quantity);
  // No window (an emptied box): the fish mouth's pieces, one per lite whatever the quantity,
  // would still be cut for it.
  if (w.quantity == 0) return QStringLiteral("THE QUANTITY IS 0.");
  if (w.litesWide > kMostMuntinLites || w.litesHigh > kMostMuntinLites)
    return QStringLiteral("A WINDOW HAS AT MOST %1 LITES ACROSS AND %1 DOWN.")
        .arg(kMostMuntinLites);
  return {};
}

QString muntinMisfit(const std::vector<CUTLIST_RECORD>& rows) {
  for (const CUTLIST_RECORD& r : rows) {
    if (r.REMARKS.size() > kMuntinRemarksWidth)
      return QStringLiteral("THE NOTCHES OF A BAR DO NOT FIT IN ITS REMARKS.");
    // Each distance runs on from the one before: every crossing lies past the last, and all
    // of them on the bar.
    const QStringList distances = r.REMARKS.split(u'\\', Qt::SkipEmptyParts);
    double at = 0;
    for (const QString& d : distances) {
      const double step = Val(d);
      at += step;
      if (!(step > 0) || !(at < double(r.LENGTH)))
        return QStringLiteral("THE BARS DO NOT FIT: A CROSSING FALLS OFF A BAR OF %1.")
            .arg(PlainForm(r.LENGTH));
    }
  }
  return {};
}
